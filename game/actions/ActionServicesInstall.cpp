#include "game/actions/ActionServicesInstall.h"

#include "game/actions/Balloon.h"
#include "game/actions/DisabledStates.h"
#include "game/actions/HomingPart.h"
#include "game/actions/PotionEffects.h"
#include "game/actions/Sonar.h"
#include "game/actions/SpecialMoves.h"
#include "game/actions/TractorBeam.h"
#include "game/actions/VehicleLocomote.h"

void ActionServices_Install()
{
    DisabledServices_Install();
    BalloonServices_Install();
    HomingPartServices_Install();
    PotionServices_Install();
    SonarServices_Install();
    SpecialMoveServices_Install();
    TractorBeamServices_Install();
    VehicleLocomoteServices_Install();
}
