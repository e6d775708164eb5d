/*
 * Registers the three data set containers and the data manager with the asset registry it is
 * given, so content files can hold them.
 */
#include "persistence/persistence_assets.hpp"

#include "persistence/user_data_containers.hpp"
#include "persistence/user_data_manager.hpp"

namespace User::Data {

void RegisterPersistenceAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<UserDataPersistentContainer>();
  registry.RegisterType<UserDataWorldContainer>();
  registry.RegisterType<UserDataServerSideContainer>();
  registry.RegisterType<UserDataManager>();
}

}  // namespace User::Data
