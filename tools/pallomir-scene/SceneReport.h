#pragma once
// A listing of what a scene holds: materials, cameras, lights and meshes with their counts.
#include <string>

namespace quarn {
class Scene;
}

namespace pallomir::scene {

std::string DescribeScene(const quarn::Scene& scene);

} // namespace pallomir::scene
