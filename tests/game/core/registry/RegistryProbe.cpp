// A scene library's registration in miniature: a file-scope entry that no other code refers to.
#include "game/core/PLoader.h"

namespace
{

engine::Node* createProbe(void*)
{
    return nullptr;
}

const PLoader g_probe(static_cast<GameNumber>(99), createProbe, nullptr);

} // namespace
