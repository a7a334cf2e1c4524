// A library as the maker's would be. NORIX_RIGHT: it serves our version. NORIX_REFUSING: it only has another
// one, and says so. NORIX_FOREIGN: it gives an object of another version whatever it is asked for.
// NORIX_EMPTY: it exports nothing of ours.

#include <windows.h>

#include <cstring>

#include "camera/onvif/KsOnvif.h"

namespace {

using namespace norix;

class Media final : public IKsOnvifMedia {
  public:
    // Tells the test, which shares nothing else with this module.
    Media() { SetEnvironmentVariableW(L"NORIX_TEST_MEDIA", L"alive"); }

    void KSONVIF_CALL Release() noexcept override {
        SetEnvironmentVariableW(L"NORIX_TEST_MEDIA", L"released");
        delete this;
    }
    std::uint32_t KSONVIF_CALL InterfaceVersion() noexcept override {
#ifdef NORIX_FOREIGN
        return kKsOnvifInterfaceVersion + 1;
#else
        return kKsOnvifInterfaceVersion;
#endif
    }
    KsOnvifResult KSONVIF_CALL Open(const KsOnvifCamera*) noexcept override {
        return kKsOnvifOk;
    }
    KsOnvifResult KSONVIF_CALL GetProfileByIndex(std::uint32_t, std::uint32_t, std::uint32_t, char* token,
                                                 std::uint32_t room) noexcept override {
        // As careless as a library may be: the text isn't ended.
        std::memset(token, 't', room);
        return kKsOnvifOk;
    }
    KsOnvifResult KSONVIF_CALL GetProfileByToken(const char*) noexcept override {
        return kKsOnvifNotFound;
    }
    KsOnvifResult KSONVIF_CALL GetStreamUri(const char* token, std::uint32_t transport, char* uri,
                                            std::uint32_t) noexcept override {
        if (std::strlen(token) != kKsOnvifTokenRoom - 1 || transport != kKsOnvifTcp) return kKsOnvifFail;
        std::strcpy(uri, "rtsp://user:pass@camera/makers");
        return kKsOnvifOk;
    }
    KsOnvifResult KSONVIF_CALL GetFrameRateLimit(const char*, std::uint32_t* limit) noexcept override {
        *limit = 15;
        return kKsOnvifFail;
    }
};

}  // namespace

#ifndef NORIX_EMPTY
extern "C" __declspec(dllexport) KsOnvifResult KSONVIF_EXPORT_CALL
    KsOnvifCreateMedia(std::uint32_t interfaceVersion, IKsOnvifMedia** media) {
    *media = nullptr;
#ifdef NORIX_REFUSING
    if (interfaceVersion != kKsOnvifInterfaceVersion + 1) return kKsOnvifNoInterface;
#else
    (void)interfaceVersion;
#endif
    *media = new Media;
    return kKsOnvifOk;
}
#endif
