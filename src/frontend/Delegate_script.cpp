/*
 * Supplies empty start and update steps; attaching it adds no work.
 */
#include "frontend/Delegate_script.h"

namespace vb {

void Delegate_script::start() {}
void Delegate_script::update() {}

}  // namespace vb
