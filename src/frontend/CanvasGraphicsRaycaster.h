#pragma once
// Reports which UI element lies under the player's finger while the pointer is held: the last
// element the canvas hit test reports (the bottom-most one) stays in raycasterResultObject,
// also after the pointer is released, until something else is hit.
#include "engine/engine.h"

namespace vb {

class CanvasGraphicsRaycaster : public behaviour {
public:
    ui_system* m_Raycaster = nullptr;
    vec2 m_PointerEventData{};
    engine* m_EventSystem = nullptr;
    game_object* raycasterResultObject = nullptr;

    void start() override;
    void update() override;
};

}  // namespace vb
