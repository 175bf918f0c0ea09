// The fixed-function state every frame of the saver starts from: black clear, depth, clockwise
// front faces, modulated textures, and the one light from the viewer.
#pragma once

namespace kordava {

// Sets it on the current context; leaves the model-view matrix the identity.
void SetUpSceneState();

}  // namespace kordava
