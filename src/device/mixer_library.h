#pragma once
// SDL_mixer, opened on first use (libSDL2_mixer-2.0.so.0; see render/runtime_library.h for why
// it is not linked). The headers still give the types: each entry has the type of the function
// it names. Headless runs never ask for it.
//
// Contract and traps:
// - mixer_library() opens the library and looks every function up once; it returns null when
//   the library or any of its functions is missing, and writes ONE log line the first time
//   ("sound off: no SDL_mixer (...)"); the game then keeps its silent backend. Call it first
//   from the main thread (the log is not thread-safe).
// - VB_MIXER_LIBRARY, when set, names the file to open instead (tests name one that does not
//   exist).
// - Mix_GetError is SDL_GetError (a macro of the header), from SDL itself.
#include <SDL_mixer.h>

namespace vb {

struct mixer_functions {
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_ReserveChannels) ReserveChannels = nullptr;
    decltype(&::Mix_GroupChannels) GroupChannels = nullptr;
    decltype(&::Mix_GroupAvailable) GroupAvailable = nullptr;
    decltype(&::Mix_GroupOldest) GroupOldest = nullptr;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_HookMusic) HookMusic = nullptr;
};

const mixer_functions* mixer_library();

}  // namespace vb
