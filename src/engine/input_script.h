#pragma once
// Scripted input for headless runs. One command a line, '#' starts a comment:
//   F down X Y | F move X Y | F up X Y            pointer in world units of the play plane
//   F down_px X Y | F move_px X Y | F up_px X Y   pointer in screen pixels
//   F back                                        the back key
//   F click NAME                                  press and release on the centre of the active
//                                                 UI element NAME
//   F slider V [NAME]                             drag a slider (default: the aiming slider)
//                                                 to value V and let go
// F is the frame (1 is the first frame) whose input phase sees the command. Numbers are finite
// and within +-max_script_value (far off any screen in pixels or world units); a line that breaks
// a rule makes the whole script malformed, and the error names the line with its bytes escaped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

class engine;

inline constexpr float max_script_value = 1e6f;
inline constexpr const char* max_script_value_text = "+-1000000";

struct script_command {
    enum kind_t : uint8_t { down, move, up, down_px, move_px, up_px, back, click, slider } kind;
    uint64_t frame = 0;
    float x = 0, y = 0;
    std::string name;
    int line = 0;
};

struct script_parse_result {
    std::vector<script_command> commands;  // sorted by frame, file order within a frame
    std::string error;                     // "line N: ..." when the script is malformed
    bool ok() const { return error.empty(); }
};

script_parse_result parse_input_script(std::string_view text);

// Feeds the commands of each frame into the engine before the frame runs.
class script_player {
public:
    explicit script_player(std::vector<script_command> cmds) : cmds_(std::move(cmds)) {}
    // Call before engine.frame() for frame number `frame`.
    void feed(engine& e, uint64_t frame);
    std::string default_slider_name = "slider";

private:
    std::vector<script_command> cmds_;
    size_t next_ = 0;
};

}  // namespace vb
