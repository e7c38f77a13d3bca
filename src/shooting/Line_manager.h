#pragma once
// The aim line: while the player holds a finger on the field, a dotted line from the launch
// point to the first surface the line meets and a short bounce segment after it. It also turns
// the finger's screen position into the world aim point `send_pos` the shot fires toward.
//
// The bounce is not a reflection: each surface kind (by layer or tag) has its own rule that
// turns the vector (0, 100) by an angle, and the turned vector is used as a world point.
#include <array>
#include <vector>

#include "engine/engine.h"

namespace vb {

class slider_script;
class game_manager;

class Line_manager : public behaviour {
public:
    bool draw = false;
    static std::array<vec2, 5> waypoints;  // W0 launch point, W1 first hit, W2 bounce end
    float addAngle = 90.f;
    std::vector<game_object*> pointers;   // 50 dots of the first segment
    std::vector<game_object*> pointers2;  // 5 dots of the bounce segment
    vec3 lastMousePos{};
    bool startAnim = false;
    vec3 dir{};
    vec3 send_pos{};
    game_object* ball = nullptr;
    slider_script* slider = nullptr;

    const object_template* pointer_template = nullptr;  // "pointer"

    void start() override;
    void update() override;

    void GeneratePoints();
    void GeneratePositionsPoints();
    void HidePoints();
    // The trace from W0 toward an aim point (world x, y): writes W0, W1, W2 and addAngle; the
    // dots are not touched. A cast that crosses nothing leaves W1 and W2 as they were.
    void trace(vec2 aim_point);
    // The slider's trace. `aim_dir` is the slider's aim point A (a world point like `dir`, not
    // a direction); it becomes send_pos. Diagonal faces are not surfaces here, and while the
    // slider's drag flag is up the dots show the previous call's path.
    void slider_projectile(vec3 aim_dir);

    // One surface rule applied to a hit: returns false when the hit matches no rule.
    // `previous_x` is W1.x before this hit; `dir_x` the aim point's x; `w0` the launch point.
    struct rule_result {
        bool matched = false;
        float add_angle = 0;
        vec2 w2{};
    };
    static rule_result surface_rule(const cast_hit& hit, vec2 w0, float dir_x, float previous_x, float add_angle);

private:
    bool slider_dragged() const;
    bool may_start_aim(game_manager* gm) const;
    void trace_path(vec2 aim_point, bool with_diagonals);
    // The dot layout and hiding without the slider's drag guard.
    void hide_all();
    void lay_out_dots();
    game_object& make_dot();
};

}  // namespace vb
