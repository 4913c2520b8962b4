/*
 * Drives the character customiser through a made-up world: a fixture dresses eighteen custom types
 * in predictably named parts, gathers the parts into pools, opens an editor on a character and
 * checks what reaches the type's definition, the editor's record and the ten-letter code. Since
 * type t's part sits at pool position t, a part name, a position and a code letter can be worked
 * out from one another. Parts have to be in place before the pools are built, and the pools before
 * an editor is created. Later groups exercise the letter fields alone, then the editor's states,
 * fed by simulated pad buttons and fixed time steps.
 */
#include "game/front-end/Customiser.h"

#include "game/front-end/CustomiserTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace CustomLayout;

// Part("m", 4, 6) gives "m4_6": kind, category, then the type that wears it, so a failed
// comparison shows at once which type a part came from.
std::string Part(const char* kind, int32_t category, int32_t type)
{
    return std::string(kind) + std::to_string(category) + "_" + std::to_string(type);
}

// Eighteen custom types, each wearing its own parts, so that every pool
// list holds type t's part at position t.
class EditorRoom : public ::testing::Test {
protected:
    // The default of 24 leaves types 18 to 23 undressed; tests use them as ordinary characters or
    // as owners of additional parts. A caller may ask for more types, but not for fewer than the
    // eighteen dressed below.
    explicit EditorRoom(int32_t types = 24) : room(types)
    {
        room.MakeCustomTypes();
        for (int32_t t = 0; t < 18; ++t) {
            // Categories 7 and 14 are dressed as well, because the body and head materials (1 and
            // 4) have linked parts there.
            for (int32_t c : {1, 2, 3, 4, 5, 6, 7, 10, 14})
                room.SetMaterial(t, c, Part("m", c, t));
            for (int32_t c : {0, 1, 3})
                room.SetAttachment(t, c, Part("a", c, t));
        }
        customiser.world = &room.world;
    }
    ~EditorRoom() override
    {
        for (CMListNode* n = customiser.editors.first; n; n = n->next) {
            CustomiserEditor_Destroy(static_cast<CustomiserEditor*>(n->item));
            delete static_cast<CustomiserEditor*>(n->item);
        }
        CMListBase::Clear(&customiser.editors);
        customiser.materials.Clear();
        customiser.accessories.Clear();
    }
    // The pools take in the parts worn at the time of the call. Tests that afterwards put a
    // foreign part on type 0 or 1 rely on this: the lists still hold m2_0 and m2_1 at positions 0
    // and 1 although nobody wears them any more.
    void BuildPools()
    {
        customiser.materials.Build(&room.world);
        customiser.accessories.Build(&room.world);
    }
    CustomiserEditor* Open(int32_t type, bool player = true)
    {
        BuildPools();
        character = room.MakeCharacter(type, player);
        return CustomiserEditor_Create(&customiser, character);
    }
    // Record slots are numbered differently from the definition's categories: material 1 is in
    // slot 5 and its linked 7 in slot 12, material 4 in slot 2 and its linked 14 in slot 11.
    std::string Slot(CustomiserEditor* e, int32_t k)
    {
        char part[80];
        CustomRecord_GetPart(e->record, k, part, sizeof part);
        return part;
    }
    CustomiserRoom room;
    CustomiserSystem customiser;
    CharacterInstance* character = nullptr;
};

TEST_F(EditorRoom, OpeningCapturesTheCharacterAndWritesTheFirstEntriesCode)
{
    CustomiserEditor* e = Open(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(character->customiser, e);
    // B stands for position 0, so type 0 in its own parts gives ten of them.
    EXPECT_STREQ(e->code, "BBBBBBBBBB");
    EXPECT_EQ(Slot(e, 5), "m1_0");
    EXPECT_EQ(Slot(e, 12), "m7_0");
    EXPECT_EQ(Slot(e, 11), "m14_0");
    EXPECT_EQ(Slot(e, 0), "a0_0");
    EXPECT_EQ(CustomRecord_GetMode(e->record), kCustomModeHat); // no hair bit in the mask
    char name[16];
    CustomRecord_GetName(e->record, name, sizeof name);
    EXPECT_STREQ(name, "Custom A");
    // Thirteen entries, the rename entry at the front.
    EXPECT_EQ(CustomiserMenu_Count(&e->wheel), 13);
    ASSERT_NE(e->wheel.current, nullptr);
    EXPECT_EQ(e->wheel.current->type, kEntryRename);
    // The position is counted in entries from 0, so the rename entry has index 10 of the thirteen.
    EXPECT_EQ(e->wheel.position, 10.0f);
    EXPECT_EQ(customiser.editors.count, 1u);

    // No cape flag: no cape entry. An ordinary type gets no editor.
    room.Params(1).capeLayer = 255; // no cape layer: no cape entry
    CharacterInstance* other = room.MakeCharacter(1, true);
    CustomiserEditor* second = CustomiserEditor_Create(&customiser, other);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CustomiserMenu_Count(&second->wheel), 12);
    // Type 20 lies beyond the eighteen custom types, so the result is null.
    EXPECT_EQ(CustomiserEditor_Create(&customiser, room.MakeCharacter(20, true)), nullptr);
}

// Hat and hair exclude each other: applying one leaves only its own bit in the definition's mask,
// and the live character's layer mask has to follow at once.
TEST_F(EditorRoom, HairHidesTheHatAndAHatSetsHatMode)
{
    CustomiserEditor* e = Open(0);
    CustomiserEditor_ApplyAccessory(e, kAccessoryHair, "a1_3");
    EXPECT_EQ(CustomRecord_GetMode(e->record), kCustomModeHair);
    EXPECT_EQ(room.Def(0).mask, 1u << CustomiserRoom::kHairBit);
    EXPECT_EQ(character->layerMask, room.Def(0).mask);
    EXPECT_EQ(Slot(e, 1), "a1_3");
    EXPECT_EQ(e->code[1], CustomCode_Letter(3));
    CustomiserEditor_ApplyAccessory(e, kAccessoryHat, "a0_2");
    EXPECT_EQ(CustomRecord_GetMode(e->record), kCustomModeHat);
    EXPECT_EQ(room.Def(0).mask, 1u << CustomiserRoom::kHatBit);
    EXPECT_EQ(room.Def(0).baseNames[0], "a0_2");
}

// A linked part has the same position as the chosen one: m1_4 at position 4 brings m7_4 with it,
// and m4_6 brings m14_6.
TEST_F(EditorRoom, LinkedMaterialsGoToTheBackAndHeadBackSlots)
{
    CustomiserEditor* e = Open(0);
    CustomiserEditor_ApplyMaterial(e, kMaterialBody, "m1_4", 1);
    EXPECT_EQ(Slot(e, 5), "m1_4");
    EXPECT_EQ(Slot(e, 12), "m7_4");
    EXPECT_EQ(room.Def(0).materials[7], "m7_4");
    CustomiserEditor_ApplyMaterial(e, kMaterialHead, "m4_6", 1);
    EXPECT_EQ(Slot(e, 2), "m4_6");
    EXPECT_EQ(Slot(e, 11), "m14_6");
    // The third letter is the head's, J for position 6, and the sixth is the body's, G for
    // position 4 (B, C, D, F, G). The linked slots have no letter of their own.
    EXPECT_STREQ(e->code, "BBJBBGBBBB");
    // A name no pool knows is passed on unchanged.
    CustomiserEditor_ApplyMaterial(e, 2, "nowhere/arms", 1);
    EXPECT_EQ(room.Def(0).materials[2], "nowhere/arms");
    // The record returns the name with a backslash where the definition keeps the slash.
    EXPECT_EQ(Slot(e, 6), "nowhere\\arms");
    EXPECT_EQ(e->code[6], 'B');
}

// The cursor decides which of the two headwear letters is applied, since showing one hides the
// other. C is position 1, so with the cursor at 0 the hat becomes a0_1 while the hair stays at
// a1_0.
TEST_F(EditorRoom, ReadingACodeWithTheCursorOnTheHatLeavesTheHair)
{
    CustomiserEditor* e = Open(0);
    std::strcpy(e->code, "CCCCCCCCCC");
    CustomiserEditor_ReadCode(e, 0);
    CustomiserRoom::Definition d = room.Def(0);
    EXPECT_EQ(d.attachments[0], "a0_1");
    EXPECT_EQ(d.attachments[1], "a1_0");
    EXPECT_EQ(d.attachments[3], "a3_1");
    for (int32_t c : {1, 2, 3, 4, 5, 6, 10})
        EXPECT_EQ(d.materials[c], Part("m", c, 1)) << c;
    // The cursor on the hair letter shows the hair instead.
    std::strcpy(e->code, "DDDDDDDDDD");
    // D is position 2. Only the hair follows it here; the hat keeps a0_1 from the reading before.
    CustomiserEditor_ReadCode(e, 1);
    d = room.Def(0);
    EXPECT_EQ(d.attachments[0], "a0_1");
    EXPECT_EQ(d.attachments[1], "a1_2");
    EXPECT_EQ(CustomRecord_GetMode(e->record), kCustomModeHair);
    // Letters outside the alphabet pick first entries.
    std::strcpy(e->code, "!!!!!!!!!!");
    CustomiserEditor_ReadCode(e, -1);
    EXPECT_EQ(room.Def(0).materials[1], "m1_0");
}

TEST_F(EditorRoom, RandomRollsTheHatOrTheHairByTheFirstNumber)
{
    CustomiserEditor* e = Open(0);
    // The generator's stream as the editor reads it: the roll, then one word
    // per pick in the wheel's order (hat or hair, head, face, cape, body,
    // arms, hands, pants, legs), each word's high half choosing among 18.
    uint32_t s = CustomiserRoom::SeedWhere([](uint32_t st) { return RyRandFloatState(&st) <= 0.5f; });
    // The lambda gets the state by value, so testing a seed does not advance it. The roll is
    // repeated on the local copy to bring it level with the editor's first pick.
    RyRandFloatState(&s);
    // A high half of 20 gives 20 % 18 = 2, the third part. Each call uses up one word, so picks
    // whose result is not checked must still be made, or the ones after them would be read from
    // the wrong word.
    const auto pick = [&s] { return std::to_string(RyRandState(&s) / 65536u % 18u); };
    const std::string hat = pick();
    pick();
    const std::string face = pick();
    pick();
    pick();
    pick();
    pick();
    const std::string pants = pick();
    CustomiserEditor_Randomise(e);
    EXPECT_EQ(room.Def(0).attachments[0], "a0_" + hat);
    EXPECT_EQ(room.Def(0).attachments[1], "a1_0");
    EXPECT_EQ(room.Def(0).attachments[3], "a3_" + face);
    EXPECT_EQ(room.Def(0).materials[6], "m6_" + pants);
    s = CustomiserRoom::SeedWhere([](uint32_t st) { return RyRandFloatState(&st) > 0.5f; });
    RyRandFloatState(&s);
    const std::string hair = pick();
    CustomiserEditor_Randomise(e);
    // Rolling the hair leaves the hat's name from the previous roll in the definition.
    EXPECT_EQ(room.Def(0).attachments[0], "a0_" + hat);
    EXPECT_EQ(room.Def(0).attachments[1], "a1_" + hair);
}

// Type 20's part joins the arms list as its nineteenth item, at position 18. Being last, it shows
// both directions: one step forwards wraps to position 0, one step backwards gives 17.
TEST_F(EditorRoom, UnavailablePartsAreReplacedWhenTheEditorOpens)
{
    room.SetMaterial(20, 2, "m2_20");
    room.SetCollected(20); // collected, but not available to the player
    BuildPools();
    ASSERT_EQ(CustomiserPool_Find(&customiser.materials, 2, "m2_20"), 18);
    room.SetMaterial(1, 2, "m2_20");
    room.SetMaterial(0, 2, "m2_20");
    room.SetMaterial(0, 3, "elsewhere"); // in no pool: stays
    ASSERT_NE(CustomiserEditor_Create(&customiser, room.MakeCharacter(1, true)), nullptr);
    EXPECT_EQ(room.Def(1).materials[2], "m2_0"); // an even slot steps forwards, past the last to the first
    ASSERT_NE(CustomiserEditor_Create(&customiser, room.MakeCharacter(0, true)), nullptr);
    EXPECT_EQ(room.Def(0).materials[2], "m2_17"); // an odd slot steps backwards
    EXPECT_EQ(room.Def(0).materials[3], "elsewhere");
}

// Eighty types, of which those from 18 up wear only an arms material. That makes the arms list
// longer than the code's alphabet while the other lists stay at eighteen.
class LongListRoom : public EditorRoom {
protected:
    LongListRoom() : EditorRoom(80)
    {
        std::vector<int16_t> available;
        for (int32_t t = 18; t < 80; ++t) {
            room.SetMaterial(t, 2, Part("m", 2, t));
            room.SetCollected(t);
            available.push_back(static_cast<int16_t>(t));
        }
        // Being collected is not enough, as the test above shows. Without this, m2_50 would be
        // replaced when the editor opens and the test would never see a position past the
        // alphabet.
        room.SetAvailable(available);
    }
};

// The alphabet has 21 consonants in two cases, 42 letters, so z is position 41. Position 50 is
// also written as z and comes back as 41: a part that far down a list does not survive the round
// trip through the code.
TEST_F(LongListRoom, PositionsPastTheAlphabetWriteTheLastLetterAndReadBackClamped)
{
    BuildPools();
    room.SetMaterial(0, 2, "m2_50");
    ASSERT_EQ(CustomiserPool_Find(&customiser.materials, 2, "m2_50"), 50);
    CustomiserEditor* e = CustomiserEditor_Create(&customiser, room.MakeCharacter(0, true));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code[6], 'z');
    std::strcpy(e->code, "BBBBBBzzBB");
    CustomiserEditor_ReadCode(e, -1);
    EXPECT_EQ(room.Def(0).materials[2], "m2_41");
    // The same z meets a shorter list here and is held to its last position, 17.
    EXPECT_EQ(room.Def(0).materials[3], "m3_17"); // hands: a list of 18
}

// ---- letter fields ---------------------------------------------------------

struct Field {
    // The size counts the terminating zero: 11 for the ten-letter code, 12 for a name of up to
    // eleven characters. The text and its terminator must fit the sixteen bytes of target.
    explicit Field(const char* text, int32_t size, uint32_t flags)
    {
        std::memset(target, 0, sizeof target);
        std::strcpy(target, text);
        CustomiserTextField_Init(&field, target, size, flags);
    }
    ~Field() { CustomiserTextField_Free(&field); }
    char target[16];
    CustomiserTextField field;
};

// Stepping stays within the letter's case: up from Z gives B, down from B gives Z. Up from T
// passes over U and gives V.
TEST(CustomiserTextFieldTest, CodeLettersWrapPastTheConsonantsAndSkipVowels)
{
    Field code("ZBDT", 11, kFieldCodeLetters | kFieldNoDelete);
    CustomiserTextField& f = code.field;
    EXPECT_EQ(CustomiserTextField_Update(&f, 0.0f, kActUp), 1);
    EXPECT_EQ(f.edit[0], 'B');
    f.cursor = 1;
    CustomiserTextField_Update(&f, 0.0f, kActDown);
    EXPECT_EQ(f.edit[1], 'Z');
    f.cursor = 2;
    CustomiserTextField_Update(&f, 0.0f, kActUp);
    EXPECT_EQ(f.edit[2], 'F');
    f.cursor = 3;
    CustomiserTextField_Update(&f, 0.0f, kActUp);
    EXPECT_EQ(f.edit[3], 'V');
    // Thirty steps are more than the 21 letters of one case, so the letter goes right round in
    // each direction.
    for (int i = 0; i < 60; ++i) {
        CustomiserTextField_Update(&f, 0.0f, i < 30 ? kActUp : kActDown);
        EXPECT_EQ(std::strchr("AEIOUaeiou", f.edit[3]), nullptr) << f.edit[3];
        EXPECT_GE(CustomCode_Index(f.edit[3]), 0);
    }
    // A blank becomes the first letter going up and the last going down.
    f.cursor = 6;
    CustomiserTextField_Update(&f, 0.0f, kActUp);
    EXPECT_EQ(f.edit[6], 'B');
    // Letters cannot be deleted from the code.
    EXPECT_EQ(CustomiserTextField_Update(&f, 0.0f, kActAccept), 0);
    EXPECT_EQ(f.edit[6], 'B');
}

TEST(CustomiserTextFieldTest, TheCursorWrapsAndDeletingKeepsTheNameReadable)
{
    Field name("Abc", 12, kFieldNotEmpty);
    CustomiserTextField& f = name.field;
    // The result tells the caller what happened: 0 for nothing, 1 for changed text, 2 for a moved
    // cursor and 3 for a finished entry.
    EXPECT_EQ(CustomiserTextField_Update(&f, 0.0f, kActLeft), 2);
    // Size 12 leaves cursor places 0 to 10, so left from the first place lands on 10.
    EXPECT_EQ(f.cursor, 10);
    EXPECT_EQ(CustomiserTextField_Update(&f, 0.0f, kActRight), 2);
    EXPECT_EQ(f.cursor, 0);
    f.cursor = 1;
    EXPECT_EQ(CustomiserTextField_Update(&f, 0.0f, kActAccept), 1);
    // A letter deleted inside the text leaves a space, so the letters after it keep their places.
    // Deleting the last one shortens the string instead, as the "AB" field below shows.
    EXPECT_STREQ(f.edit, "A c");
    f.cursor = 0;
    CustomiserTextField_Update(&f, 0.0f, kActAction); // case toggles
    EXPECT_STREQ(f.edit, "a c");
    EXPECT_EQ(f.upperCase, 0);
    f.cursor = 1;
    CustomiserTextField_Update(&f, 0.0f, kActUp); // a blank in lower case
    EXPECT_STREQ(f.edit, "aac");
    EXPECT_EQ(CustomiserTextField_Update(&f, 0.0f, kActBack), 3);

    Field single("Q", 12, kFieldNotEmpty);
    // With kFieldNotEmpty the only remaining letter cannot be deleted, and the result reports that
    // nothing changed.
    EXPECT_EQ(CustomiserTextField_Update(&single.field, 0.0f, kActAccept), 0);
    EXPECT_STREQ(single.field.edit, "Q");
    Field tail("AB", 12, 0);
    tail.field.cursor = 1;
    CustomiserTextField_Update(&tail.field, 0.0f, kActAccept);
    EXPECT_STREQ(tail.field.edit, "A");
}

// ---- editor states ---------------------------------------------------------

class EditorStates : public EditorRoom {
protected:
    // Works like Open for type 0, but stands the character on characterBox1 before the editor is
    // created. The box is kept so that a test can look at its collision layer.
    CustomiserEditor* OpenOnBox()
    {
        BuildPools();
        character = room.MakeCharacter(0, true);
        box = room.Special("characterBox1");
        Customiser_SetSupport(character, box, 1000.0f);
        return CustomiserEditor_Create(&customiser, character);
    }
    // Steps of 0.05 seconds let the editor's timers run as they would over many frames. Rounding
    // in the sum can add one step, so tests keep clear of the exact limits.
    void Run(CustomiserEditor* e, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 0.05f)
            CustomiserEditor_Update(e, &room.world, 0.05f);
    }
    KuboSpecial* box = nullptr;
};

// The two presses arrive after about 0.4 and 0.75 seconds, one on each side of the limit.
TEST_F(EditorStates, AcceptInTheFirstHalfSecondOfTheWheelDoesNothing)
{
    CustomiserEditor* e = OpenOnBox();
    CustomiserEditor_Update(e, &room.world, 0.05f);
    EXPECT_EQ(e->state, kEditorWheel);
    Run(e, 0.3f);
    Press(room.PadOf(character), gCustomiserServices.buttons[4]);
    CustomiserEditor_Update(e, &room.world, 0.05f);
    EXPECT_EQ(e->state, kEditorWheel);
    // Takes the first press off the pad, so that it cannot be accepted during the run that carries
    // the editor past the half second.
    Press(room.PadOf(character), 0);
    Run(e, 0.3f);
    Press(room.PadOf(character), gCustomiserServices.buttons[4]);
    CustomiserEditor_Update(e, &room.world, 0.05f);
    EXPECT_EQ(e->state, kEditorName); // accept on "Rename"
    EXPECT_EQ(room.Played(kSfxCustomiserAccept), 1); // the dropped accept played nothing
}

TEST_F(EditorStates, TaggingReleasesAndStepsOffAndBackReopenTheWheel)
{
    CustomiserEditor* e = OpenOnBox();
    Run(e, 0.7f);
    Press(room.PadOf(character), gCustomiserServices.buttons[7]);
    CustomiserEditor_Update(e, &room.world, 0.05f);
    ASSERT_EQ(e->state, kEditorWalking);
    EXPECT_EQ(box->Body()->layer, 4u); // let go, the box collides in the walkers' group
    // Being on the box must not reopen the wheel by itself, or tagging would be undone on the next
    // frame. The character has to be seen off the box first: x = 0.31 counts as off, 0.1 as back
    // on.
    Run(e, 1.0f); // standing still on the box
    EXPECT_EQ(e->state, kEditorWalking);
    character->position[0] = 0.31f;
    CustomiserEditor_Update(e, &room.world, 0.05f);
    EXPECT_TRUE(e->flags & kEditorSteppedOff);
    EXPECT_EQ(e->state, kEditorWalking);
    character->position[0] = 0.1f;
    // Sounds played earlier in the test are counted too, so only the difference is checked.
    const int32_t backs = room.Played(kSfxCustomiserBack);
    CustomiserEditor_Update(e, &room.world, 0.05f);
    EXPECT_EQ(e->state, kEditorWheel);
    EXPECT_EQ(room.Played(kSfxCustomiserBack), backs + 1);
    // Losing control puts the editor back to idle.
    character->stateFlags &= ~kCharPlayerControlled;
    CustomiserEditor_Update(e, &room.world, 0.05f);
    EXPECT_EQ(e->state, kEditorIdle);
}

TEST_F(EditorStates, NameEntryCommitsOnFinishAndCodeEntryReadsEachLetter)
{
    CustomiserEditor* e = OpenOnBox();
    Run(e, 0.7f);
    e->state = kEditorName;
    // Text entry ignores actions in the first 0.2 seconds after the last one; setting the time by
    // hand lets the next update take the button.
    e->wheel.sinceAction = 1.0f;
    Hold(room.PadOf(character), gCustomiserServices.buttons[0]);
    CustomiserEditor_Update(e, &room.world, 0.05f); // "Custom A" -> "Dustom A"
    e->wheel.sinceAction = 1.0f;
    Press(room.PadOf(character), gCustomiserServices.buttons[5]);
    CustomiserEditor_Update(e, &room.world, 0.05f);
    EXPECT_EQ(e->state, kEditorWheel);
    char name[16];
    CustomRecord_GetName(e->record, name, sizeof name);
    EXPECT_STREQ(name, "Dustom A");

    e->state = kEditorCode;
    // Place 5 holds the body's letter. Up turns its B into C, position 1, and m1_1 is worn in the
    // same update, without a finishing press.
    e->codeField.cursor = 5;
    e->wheel.sinceAction = 1.0f;
    Hold(room.PadOf(character), gCustomiserServices.buttons[0]);
    CustomiserEditor_Update(e, &room.world, 0.05f);
    EXPECT_STREQ(e->code, "BBBBBCBBBB");
    EXPECT_EQ(room.Def(0).materials[1], "m1_1");
}

} // namespace
