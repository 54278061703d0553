// RatingComponents: the rating prompt's components and the calls its buttons make.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterRatingComponents(engine::ComponentRegistry& registry);
