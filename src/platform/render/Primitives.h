// Primitives: the built-in meshes (cube, sphere, cylinder, capsule, plane, quad, cone, wedge).
#pragma once
#include <memory>
#include <string>

#include "platform/render/Mesh.h"

namespace engine {

// Sizes follow the usual engine shapes: cube and wedge 1 unit, sphere diameter 1, cylinder and
// capsule 2 high and 1 wide, plane 10 x 10 facing up, quad 1 x 1 facing -z, cone 1 high.
// The wedge is a ramp rising along +z: full height at the back (+z), nothing at the front.
enum class PrimitiveType { Cube, Sphere, Cylinder, Capsule, Plane, Quad, Cone, Wedge };

class Primitives {
public:
    // One shared, immutable instance per type (round shapes carry a low-detail version).
    static std::shared_ptr<const Mesh> Get(PrimitiveType type);
    // level 0 is full detail, 1 the low detail drawn when small on screen.
    static Mesh Build(PrimitiveType type, int level = 0);
    static const char* Name(PrimitiveType type);
    static bool FromName(const std::string& name, PrimitiveType& type);
};

} // namespace engine
