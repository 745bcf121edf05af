// A small world for the network's tests and benchmark: the demo region's three airports and
// airways, and a handful of airports elsewhere (one beside the antimeridian).
#pragma once

#include "world.hpp"

namespace vireo::traffic::testing {

World fixtureWorld();

}  // namespace vireo::traffic::testing
