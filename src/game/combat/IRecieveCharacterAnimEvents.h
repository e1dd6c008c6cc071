// What a fighter offers the animation-event relay of its model.
#pragma once

namespace Torvane {

class IRecieveCharacterAnimEvents {
public:
    virtual ~IRecieveCharacterAnimEvents() = default;
    virtual void IOnActivateWeapon() = 0;    // the attack clip's strike begins: the weapon goes live
    virtual void IOnDeactivateWeapon() = 0;  // the strike is over: the weapon is harmless again
    virtual void IOCharacterDodge() = 0;     // the dodge clip reaches its moment of evasion
};

}  // namespace Torvane
