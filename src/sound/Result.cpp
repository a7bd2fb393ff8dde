/*
 * Turns a result code into the spelling of its enumerator; since Result is a plain int, a value
 * outside the list can arrive and comes back as Unknown.
 */
#include "sound/Result.h"

namespace sound {

const char* resultName(Result result) {
    switch (result) {
        case Ok: return "Ok";
        case InvalidArgument: return "InvalidArgument";
        case InvalidHandle: return "InvalidHandle";
        case NotInitialized: return "NotInitialized";
        case AlreadyInitialized: return "AlreadyInitialized";
        case FileUnreadable: return "FileUnreadable";
        case BadFormat: return "BadFormat";
        case NoFreeChannel: return "NoFreeChannel";
        case OutputFailed: return "OutputFailed";
        case WrongOutputMode: return "WrongOutputMode";
    }
    return "Unknown";
}

}  // namespace sound
