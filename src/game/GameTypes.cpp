// The list of the game's registered types; each class declares its own fields and operations.
#include "game/GameTypes.h"

#include "game/analytics/SDK_Implementation.h"
#include "game/combat/Agent.h"
#include "game/combat/AnimBoolState.h"
#include "game/combat/AnimSendEvent.h"
#include "game/combat/AnimSetBoolOnExit.h"
#include "game/combat/CharacterAnimEventReciever.h"
#include "game/combat/CharacterPoser.h"
#include "game/combat/Player.h"
#include "game/combat/RandomIntAnim.h"
#include "game/combat/Weapon.h"
#include "game/match/DamageNumbers.h"
#include "game/match/FX_Data.h"
#include "game/match/GameManager.h"
#include "game/match/LoadScene.h"
#include "game/match/RewardCoinImg.h"
#include "game/match/RewardItemClaimer.h"
#include "game/match/SFX_Data.h"
#include "game/progression/ResourcesManager.h"
#include "game/settings/SettingsManager.h"
#include "game/shared/Enums.h"
#include "game/shop/ShopItem.h"
#include "platform/content/Fields.h"

namespace Torvane {

// Records are registered without a name argument, since such a type can carry its own, as
// AdjustSDK_Integration does in kRecordName. Components and behaviours are registered under a
// string spelled like the class, odd spellings such as "Reciever" included, so the two have to be
// kept in step by hand.
void RegisterGameTypes() {
    RegisterEnums();
    RegisterRecords();
    platform::RegisterRecord<ResourcesManager>();
    platform::RegisterRecord<SettingsManager>();
    platform::RegisterRecord<FX_Data>();
    platform::RegisterRecord<SFX_Data>();
    platform::RegisterRecord<PoseAnimData>();
    platform::RegisterComponent<LoadScene>("LoadScene");
    platform::RegisterComponent<GameManager>("GameManager");
    platform::RegisterComponent<Character>("Character");
    // Player and Agent name Character as a second type, tying each to the base whose fields and
    // operations Character::Describe publishes. Agent::Describe can therefore add just
    // CanAttack_AnimEvent and still answer to "SwipeNorth" or "CanParry".
    platform::RegisterComponent<Player, Character>("Player");
    platform::RegisterComponent<Agent, Character>("Agent");
    platform::RegisterComponent<Weapon>("Weapon");
    platform::RegisterComponent<ShopItem>("ShopItem");
    platform::RegisterComponent<RewardCoinImg>("RewardCoinImg");
    platform::RegisterComponent<RewardItemClaimer>("RewardItemClaimer");
    platform::RegisterComponent<DamageNumbers>("DamageNumbers");
    platform::RegisterComponent<CharacterAnimEventReciever>("CharacterAnimEventReciever");
    platform::RegisterComponent<DummyAnimEventReciever>("DummyAnimEventReciever");
    platform::RegisterComponent<CharacterPoser>("CharacterPoser");
    platform::RegisterBehaviour<AnimBoolState>("AnimBoolState");
    platform::RegisterBehaviour<AnimSendEvent>("AnimSendEvent");
    platform::RegisterBehaviour<AnimSetBoolOnExit>("AnimSetBoolOnExit");
    platform::RegisterBehaviour<RandomIntAnim>("RandomIntAnim");
    // The two integrations are records, not components, because SDK_Implementation holds them by
    // value as described fields; they have no game object of their own.
    platform::RegisterRecord<FacebookSDK_Integration>();
    platform::RegisterRecord<AdjustSDK_Integration>();
    platform::RegisterComponent<SDK_Implementation>("SDK_Implementation");
}

// This works on the database passed in, while RegisterGameTypes takes none, so the two calls are
// separate steps of the start-up.
void RegisterGameAssetLoaders(platform::AssetDatabase& db) {
    RegisterResourcesLoader(db);
    RegisterSceneChecks(db);
}

}  // namespace Torvane
