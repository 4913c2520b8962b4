/*
 * Connects the toolbox's view class identifiers to the C++ classes that wrap such views. One
 * template produces a factory for each wrapper class, and a table pairs identifiers with those
 * factories. The registering function walks the table, then adds the text sequence's override, and
 * leaves the colour picker to its own registration.
 */
#include "platform/media/ui/CBevelButton.h"
#include "platform/media/ui/CChasingArrows.h"
#include "platform/media/ui/CCheckBox.h"
#include "platform/media/ui/CColourPicker.h"
#include "platform/media/ui/CEditText.h"
#include "platform/media/ui/CGroupBox.h"
#include "platform/media/ui/CHIView.h"
#include "platform/media/ui/CPopupButton.h"
#include "platform/media/ui/CPushButton.h"
#include "platform/media/ui/CSeparator.h"
#include "platform/media/ui/CSlider.h"
#include "platform/media/ui/CStaticText.h"
#include "platform/media/ui/CStaticTextSequence.h"
#include "platform/media/ui/CTabsControl.h"

#include "platform/foundation/services/ViewClasses.h"

#include <new>

namespace {

template <typename T>
OSStatus MakeWrapper(ViewObjectRef view, void** out)
{
    // A failed allocation gives null here instead of an exception, and the caller then gets a null
    // result with memFullErr. The pointer becomes a CHIObject* before it is stored, since a void*
    // keeps no type and a base can lie at another address than T.
    T* object = new (std::nothrow) T(reinterpret_cast<ControlRef>(view));
    *out = static_cast<CHIObject*>(object);
    return object != nullptr ? noErr : memFullErr;
}

} // namespace

void RegisterFrameworkViewClasses()
{
    struct Entry {
        const char* classID;
        ViewClassFactory factory;
    };
    const Entry entries[] = {
        {"com.apple.HIChasingArrows", MakeWrapper<CChasingArrows>},
        {"com.apple.HICheckBox", MakeWrapper<CCheckBox>},
        {"com.apple.HITextField", MakeWrapper<CEditText>},
        {"com.apple.hieditunicodetext", MakeWrapper<CEditText>},
        {"com.apple.HIGroupBox", MakeWrapper<CGroupBox>},
        {"com.apple.HICheckBoxGroup", MakeWrapper<CGroupBox>},
        {"com.apple.HIPopupButton", MakeWrapper<CPopupButton>},
        {"com.apple.HIPushButton", MakeWrapper<CPushButton>},
        {"com.apple.HIVisualSeparator", MakeWrapper<CSeparator>},
        {"com.apple.HIStaticTextView", MakeWrapper<CStaticText>},
        {"com.apple.hitoolbox.view.statictext", MakeWrapper<CStaticText>},
        {"com.apple.HITabbedView", MakeWrapper<CTabsControl>},
        {"com.apple.HISlider", MakeWrapper<CSlider>},
        {"com.apple.hitoolbox.view.slider", MakeWrapper<CSlider>},
        {"com.apple.hitabview", MakeWrapper<CTabsControl>},
        {"com.apple.HIBevelButton", MakeWrapper<CBevelButton>},
        {"com.apple.hiview", MakeWrapper<CHIView>},
        {"com.apple.HIUserPane", MakeWrapper<CHIView>},
        {"com.apple.hitoolbox.view.cdefadapter", MakeWrapper<CHIView>},
    };
    // Has to run before the text sequence is registered: the table holds
    // com.apple.HIStaticTextView with CStaticText, and the later call replaces that entry.
    for (const Entry& entry : entries) {
        CString classID(entry.classID);
        RegisterViewClass(nullptr, classID.GetCFString(), entry.factory);
    }
    // The text sequence takes over the plain static text's identifier.
    RegisterViewClass(nullptr, CFSTR("com.apple.HIStaticTextView"), MakeWrapper<CStaticTextSequence>);
    RegisterColourPickerClass();
}
