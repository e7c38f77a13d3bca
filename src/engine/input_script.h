#pragma once
// Scripted input. One command a line, '#' starts a comment:
//   F down X Y | F move X Y | F up X Y            the mouse in world units of the play plane
//   F down_px X Y | F move_px X Y | F up_px X Y   the mouse in screen pixels
//   F touch_down X Y [N] | F touch_move X Y [N] | F touch_up X Y [N]
//                                                 finger N (1 to 10, default 1) in world units;
//                                                 the _px forms of each in screen pixels
//   F back                                        the back key
//   F click NAME                                  press and release on the centre of the active
//                                                 UI element NAME
//   F slider V [NAME]                             drag a slider (default: the aiming slider)
//                                                 to value V and let go
// F is the frame (1 is the first frame) whose input phase sees the command. Numbers are finite
// and within +-max_script_value (far off any screen in pixels or world units); a line that breaks
// a rule makes the whole script malformed, and the error names the line with its bytes escaped.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

class engine;
struct input_event;

inline constexpr float max_script_value = 1e6f;
inline constexpr const char* max_script_value_text = "+-1000000";

struct script_command {
    enum kind_t : uint8_t {
        down,
        move,
        up,
        down_px,
        move_px,
        up_px,
        back,
        click,
        slider,
        touch_down,
        touch_move,
        touch_up,
        touch_down_px,
        touch_move_px,
        touch_up_px
    } kind;
    static constexpr int max_finger = 10;
    uint64_t frame = 0;
    float x = 0, y = 0;
    int finger = 1;  // touch kinds
    std::string name;
    int line = 0;
    bool is_touch() const { return kind >= touch_down; }
};

struct script_parse_result {
    std::vector<script_command> commands;  // sorted by frame, file order within a frame
    std::string error;                     // "line N: ..." when the script is malformed
    bool ok() const { return error.empty(); }
};

script_parse_result parse_input_script(std::string_view text);

// Feeds the commands of each frame into the engine before the frame runs. Pointer, touch and
// key input goes to `deliver` when it is set (a window sends it through the device's own event
// queue, as real input), otherwise straight into the engine's queue; positions are screen
// pixels of the engine's screen. A slider command sets the slider in the UI model directly.
class script_player {
public:
    explicit script_player(std::vector<script_command> cmds) : cmds_(std::move(cmds)) {}
    // Call before engine.frame() for frame number `frame`; with `deliver`, before the window
    // takes its events for that frame.
    void feed(engine& e, uint64_t frame);
    std::string default_slider_name = "slider";
    std::function<void(const input_event&)> deliver;

private:
    std::vector<script_command> cmds_;
    size_t next_ = 0;
};

}  // namespace vb
