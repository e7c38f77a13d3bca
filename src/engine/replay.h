#pragma once
// Replays: a run written down as it reached the engine, to be played again headless to the same
// end. Plain text, one item a line ('\n'); text fields are escaped (\\ \n \r \t \xHH), so every
// line holds any bytes.
//
//   volleybricks-replay 1           the format
//   version V                       the game's version that wrote it; another version refuses it
//   seed N                          the seed of the game's random generator
//   screen W H                      the engine's screen at the start, pixels
//   arg KEY VALUE                   a start argument that shapes the run (the app's own keys)
//   pref KEY int|float|string VALUE the preference store as the first frame found it
//   frames                          the frames follow
//   F step DT                       frame F's time step in seconds, a hex float (exact)
//   F handoff SOURCE PAYLOAD        an answer from another thread, as the main thread took it
//   F screen W H                    the screen size changed before frame F's input
//   F slider V NAME                 a slider set to V by a script before frame F
//   F suspend                       the window went to the background (the game pauses itself)
//                                   after frame F-1
//   F log TEXT                      a line the device wrote to the log (sound, fonts, disk, script)
//                                   after frame F-1
//   F down_px X Y | F move_px X Y | F up_px X Y       the mouse, screen pixels
//   F touch_down_px X Y N | touch_move_px | touch_up_px   finger N (1 to 10), screen pixels
//   F back                          the back key
//   end F                           the run ended after frame F
//   stopped F WHY                   the recording stopped after frame F (WHY: its size bound,
//                                   too many fingers at once); nothing follows
// A file that ends inside a line was cut off there: it reads up to its last whole line, with
// no ending (ending::cut). Input lines are script lines (engine/input_script.h), read by the script reader. Within a
// frame, items keep the order in which they reached the engine. Numbers of pixels are %.9g,
// which gives the same float back.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace vb {

inline constexpr const char* replay_magic = "volleybricks-replay 1";
// A recording stops at this size (with a last line that says so); a longer file is refused.
inline constexpr size_t max_replay_bytes = 4u << 20;
inline constexpr int max_replay_fingers = 10;

std::string replay_escape(std::string_view raw);
// False on a bad escape.
bool replay_unescape(std::string_view text, std::string& out);

struct replay_item {
    enum kind_t : uint8_t { input, hand_off, screen, slider, log, suspend } kind = input;
    input_event ev{input_event::back};
    std::string text, payload;  // hand_off: source and payload; slider: name; log: the line
    int w = 0, h = 0;
    float value = 0;
};

struct replay_frame {
    uint64_t number = 0;
    float step_seconds = 0;
    std::vector<replay_item> items;  // applied before the frame, in order
};

struct replay_data {
    std::string version;
    uint64_t seed = 1;
    int screen_w = 0, screen_h = 0;
    struct arg {
        std::string key, value;
        int line = 0;
    };
    std::vector<arg> args;
    std::vector<std::pair<std::string, pref_value>> prefs;
    std::vector<replay_frame> frames;  // every frame 1..N, in order
    enum class ending { finished, stopped, cut } end = ending::cut;
    std::string stop_reason;
    int last_line = 0;
};

struct replay_parse_result {
    replay_data data;
    std::string error;  // "line N: ..." when the file is malformed or of another version
    bool ok() const { return error.empty(); }
};

replay_parse_result parse_replay(std::string_view text, std::string_view this_version);

// Writes a replay while the engine runs (engine::set_recorder). Steady frames format into fixed
// buffers and allocate nothing.
class replay_recorder final : public input_recorder {
public:
    // Takes ownership of `out` (closed at destruction). Writes the header at once.
    replay_recorder(std::FILE* out, const replay_data& header, size_t max_bytes = max_replay_bytes);
    ~replay_recorder() override;
    replay_recorder(const replay_recorder&) = delete;
    replay_recorder& operator=(const replay_recorder&) = delete;

    // The run ended after `frame`: the last line, then the file is flushed.
    void finish(uint64_t frame);
    bool stopped() const { return stopped_; }

    void frame_started(uint64_t frame, float unscaled_dt_seconds) override;
    void screen_size(uint64_t frame, int w, int h) override;
    void input(uint64_t frame, const input_event& ev) override;
    void slider(uint64_t frame, std::string_view name, float value) override;
    void handed_off(const std::string& source, const std::string& payload) override;
    // A device line (device_log_line), for the next frame.
    void device_line(std::string_view text);
    // The window went to the background between frames (the app pauses the game there).
    void suspended();

private:
    void line(std::string_view text);
    void stop(const char* why);
    int finger_slot(int64_t finger, bool down, bool up);

    std::FILE* out_;
    size_t max_bytes_, written_ = 0;
    uint64_t frame_ = 0, last_flush_frame_ = 0;
    bool stopped_ = false, finished_ = false;
    std::string pending_;  // sliders and device lines for the frame whose step line is not written yet
    int64_t fingers_[max_replay_fingers] = {};
    bool finger_used_[max_replay_fingers] = {};
};

// Feeds a replay's frames into the engine: call before engine.frame() for each frame.
// `on_suspend` does what the app does when the window goes to the background.
void apply_replay_frame(engine& e, const replay_frame& f, const std::function<void()>& on_suspend);

}  // namespace vb
