// Rolling candidates: 10,000 drawn the way a finished recruitment drive draws them (a weighted
// template per candidate, then its name, skills, look and salary), against the baseline of the
// same number of bare random draws per candidate.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/random.hpp"
#include "game/content.hpp"
#include "staff/npc_data_template.hpp"

namespace {

constexpr int kCandidates = 10000;
constexpr int kDrawsPerCandidate = 8;  // template, name, four skills, look, salary

const NPC::NPCHireType& AgencyDrive() {
  static const std::unique_ptr<engine::AssetRegistry> assets = [] {
    auto made = std::make_unique<engine::AssetRegistry>();
    game::LoadContent(*made);
    return made;
  }();
  return assets->Get<NPC::NPCHireType>("HireAgency");
}

void BM_RollCandidates(benchmark::State& state) {
  const NPC::NPCHireType& drive = AgencyDrive();
  engine::Random random(7);
  for (auto _ : state) {
    const std::vector<NPC::NPCDataTemplate*> templates =
        drive.GetDataTemplates(random, kCandidates);
    for (const NPC::NPCDataTemplate* picked : templates)
      benchmark::DoNotOptimize(picked->GetNPC(random));
  }
  state.SetItemsProcessed(state.iterations() * kCandidates);
}
BENCHMARK(BM_RollCandidates)->Unit(benchmark::kMillisecond);

void BM_RollBaselineDraws(benchmark::State& state) {
  engine::Random random(7);
  for (auto _ : state)
    for (int i = 0; i < kCandidates * kDrawsPerCandidate; ++i)
      benchmark::DoNotOptimize(random.Range(0.0f, 1.0f));
  state.SetItemsProcessed(state.iterations() * kCandidates);
}
BENCHMARK(BM_RollBaselineDraws)->Unit(benchmark::kMillisecond);

}  // namespace
