#pragma once
// Internal to the layout readers and their preload scan (framework/layout/).

#include "framework/layout/VKLayerJson.h"

// The one table of each export version's type names, so the readers and the preload scan always agree on
// what a name is.
namespace VKLayerJsonKinds
{

// The kind of a 2.x item by its "ctype" (compared exactly); Unknown for any other text or null.
JsonNodeType kindOf2x(const char* ctype);
// The kind of a 1.x widget by its "classname" (compared exactly); Unknown for any other text or null.
JsonNodeType kindOf1x(const char* classname);

} // namespace VKLayerJsonKinds
