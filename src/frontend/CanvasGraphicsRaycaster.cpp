/*
 * Runs a canvas hit test at the pointer on each frame it is held, through the ui pointer that
 * start() stores, and logs every hit.
 */
#include "frontend/CanvasGraphicsRaycaster.h"

namespace vb {

void CanvasGraphicsRaycaster::start() {
    m_Raycaster = &eng().ui();
    m_EventSystem = &eng();
}

void CanvasGraphicsRaycaster::update() {
    if (!eng().input().pointer_held) return;
    m_PointerEventData = eng().input().pointer_px;
    for (game_object* hit : m_Raycaster->hit_test(m_PointerEventData)) {
        log_line("*****************************************Hit ", hit->name);
        raycasterResultObject = hit;
    }
}

}  // namespace vb
