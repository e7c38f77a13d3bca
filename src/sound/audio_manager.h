#pragma once
// The game's one sound player: a long-lived singleton that plays every effect on one source and
// the background music on a second, applying the two sound switches from the preference store
// to their volumes every frame. It survives scene changes; the first one made wins.
#include "platform/engine.h"

namespace vb {

class audio_manager : public behaviour {
public:
    static audio_manager* instance;

    audio_source* A_source = nullptr;
    audio_source* A_source_bg_music = nullptr;
    audio_clip a_c_button_click{"button_click", {}};
    audio_clip a_c_touch_powerup{"touch_powerup", {}};
    audio_clip a_c_touch_brick{"touch_brick", {}};
    audio_clip a_c_game_over{"game_over", {}};
    audio_clip a_c_game_complete{"game_complete", {}};
    audio_clip game_start_sound{"game_start", {}};
    audio_clip alert_sound{"alert", {}};
    audio_clip column_row_powerup_sound{"column_row_powerup", {}};
    audio_clip Bricks_bottom_touch_sound{"bricks_bottom_touch", {}};

    void awake() override;
    void update() override;
    void on_destroy() override;

    void btn_click();
    void touch_powerup();
    void touch_brick();
    void game_over_();
    void game_complete();
    void game_Start_sound();
    void alert();
    void column_row_powerup_Sound();
    void Bricks_bottom_touch_Sound();
    // The balls play the brick-touch clip on the source of the manager's first child.
    void ball_touch_brick();

    // Makes the one surviving sound manager if there is none yet.
    static audio_manager& ensure(engine& e);
};

// Calls that are safe before the sound manager exists (tests that build part of a scene).
void play_click();

}  // namespace vb
