/*
 * Fills one table of SDL_mixer function pointers at run time and hands out its address, or null if
 * loading failed.
 */
#include "device/mixer_library.h"

#include <string>

#include "engine/log.h"
#include "render/runtime_library.h"

namespace vb {

namespace {

struct loaded_mixer {
    runtime_library lib{"libSDL2_mixer-2.0.so.0", "VB_MIXER_LIBRARY"};
    mixer_functions f;
    loaded_mixer() {
        lib.bind(f.OpenAudio, "Mix_OpenAudio");
        lib.bind(f.CloseAudio, "Mix_CloseAudio");
        lib.bind(f.AllocateChannels, "Mix_AllocateChannels");
        lib.bind(f.ReserveChannels, "Mix_ReserveChannels");
        lib.bind(f.GroupChannels, "Mix_GroupChannels");
        lib.bind(f.GroupAvailable, "Mix_GroupAvailable");
        lib.bind(f.GroupOldest, "Mix_GroupOldest");
        lib.bind(f.LoadWAV_RW, "Mix_LoadWAV_RW");
        lib.bind(f.FreeChunk, "Mix_FreeChunk");
        lib.bind(f.PlayChannel, "Mix_PlayChannel");
        lib.bind(f.HaltChannel, "Mix_HaltChannel");
        lib.bind(f.Playing, "Mix_Playing");
        lib.bind(f.Volume, "Mix_Volume");
        lib.bind(f.QuerySpec, "Mix_QuerySpec");
        lib.bind(f.HookMusic, "Mix_HookMusic");
        // Tested after the last bind, so this one check covers the library and the lookups above.
        if (!lib.ok()) device_log_line(std::string("sound off: no SDL_mixer (") + lib.why() + ")");
    }
};

}  // namespace

const mixer_functions* mixer_library() {
    // Built on the first call only, so a failed load is neither retried nor logged again.
    static const loaded_mixer mixer;
    // A partly filled table is never handed out, so callers test this one pointer instead of each
    // entry.
    return mixer.lib.ok() ? &mixer.f : nullptr;
}

}  // namespace vb
