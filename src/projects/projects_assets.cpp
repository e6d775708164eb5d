/*
 * Registers the project and marketing types with the asset registry, one call per type. The two
 * functions keep no state and share nothing but the registry they are given. A new asset type of
 * either group needs its own line in the matching list to be registered here.
 */
#include "projects/projects_assets.hpp"
#include "projects/new_project_panels.hpp"

#include "marketing/user_base.hpp"
#include "projects/project.hpp"
#include "projects/project_catalogue.hpp"

namespace Project {

void RegisterProjectAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<ProjectContribution>();
  registry.RegisterType<ProjectBlocker>();
  registry.RegisterType<ProjectType>();
  registry.RegisterType<ProjectQuality>();
  registry.RegisterType<ProjectQualities>();
  registry.RegisterType<ProjectCategoryCombo>();
  registry.RegisterType<ProjectCategorySharedData>();
  registry.RegisterType<ProjectCategory>();
  registry.RegisterType<ProjectCategories>();
  registry.RegisterType<SharedProjectCategory>();
  registry.RegisterType<SharedProjectQuality>();
  registry.RegisterType<SharedStaffList>();
  registry.RegisterType<SharedProject>();
  registry.RegisterType<SharedProjects>();
}

}  // namespace Project

namespace Marketing {

// Neither registration function calls the other, so a caller that needs both groups calls both.
void RegisterMarketingAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<MarketingUserType>();
  registry.RegisterType<CurrentUserBase>();
  registry.RegisterType<MarketingOption>();
  registry.RegisterType<MarketingOptions>();
}

}  // namespace Marketing
