/*
 * Tells the engine which economy classes content may use, through two separate registries. Asset
 * classes go to the asset registry by type alone, while components go to the component registry
 * together with the string written beside them. A new economy asset or panel needs its own line in
 * the matching function before content files or prefabs can hold it.
 */
#include "economy/economy_assets.hpp"

#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "economy/idle_button.hpp"
#include "economy/reward_alert.hpp"
#include "economy/xp_system.hpp"

void RegisterEconomyAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<CurrencyType>();
  registry.RegisterType<Currency>();
  registry.RegisterType<CurrencyAnalytics>();
  registry.RegisterType<ExponentialIncreasing>();
  registry.RegisterType<LinearIncreasing>();
  // TierAttribute and Attribute get no line of their own, because they are described as fields
  // inside IdleAttribute.
  registry.RegisterType<IdleAttribute>();
  registry.RegisterType<IdleAttributeLoader>();
  registry.RegisterType<IdleAttributeList>();
  registry.RegisterType<AnimationCurveSO>();
  registry.RegisterType<AnimationCurveSOList>();
  registry.RegisterType<XPSystemColors>();
  registry.RegisterType<XPSystemWorld>();
  registry.RegisterType<XPSystemPersistent>();
  registry.RegisterType<XPSystemList>();
  registry.RegisterType<SpeedUpSettings>();
}

void RegisterEconomyComponents(engine::ComponentTypes& types) {
  types.Register<CurrencyUIPanel>("CurrencyUIPanel");
  types.Register<RewardAlertPanel>("RewardAlertPanel");
  types.Register<CurrencyAnimationUIManager>("CurrencyAnimationUIManager");
  types.Register<CombinedIdleButton>("CombinedIdleButton");
  types.Register<IdleButton>("IdleButton");
  types.Register<CombinedSubIdleButton>("CombinedSubIdleButton");
  types.Register<CurrencyCostPairingUI>("CurrencyCostPairingUI");
  types.Register<XPSystemManager>("XPSystemManager");
  types.Register<XPSystemUI>("XPSystemUI");
}
