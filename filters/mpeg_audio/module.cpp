// SPDX-License-Identifier: BSD-2-Clause
// VelmMpegAudio.ax: the entry points that COM and regsvr32 call. The filter
// is registered in the DirectShow filter category, at normal merit for MPEG
// audio, so that players pick it, and in the package's own category, which
// VelmConfig lists; its property page is a class of its own.
#include "filters/base/class_factory.h"
#include "filters/base/registration.h"
#include "filters/base/server_module.h"
#include "filters/mpeg_audio/decoder_ids.h"
#include "filters/mpeg_audio/input_types.h"
#include "filters/mpeg_audio/mpeg_audio_decoder.h"
#include "filters/mpeg_audio/property_page.h"

#include <olectl.h>
#include <uuids.h>

#include <iterator>
#include <vector>

using namespace velm;

namespace {

struct ServerClass {
    const CLSID* clsid;
    const char* name;
    CreateFunction create;
};

const ServerClass kClasses[] = {
    {&kMpegAudioDecoderClsid, "Velm Q8 MPEG Audio Decoder", CreateMpegAudioDecoder},
    {&kMpegAudioPageClsid, "Velm Q8 MPEG Audio Decoder Property Page", CreateDecoderPage},
};

// The filter's pins as the filter mapper records them, for intelligent
// connection: MPEG audio in, PCM out.
HRESULT RegisterFilter(REFCLSID category) {
    std::vector<REGPINTYPES> inputs(static_cast<size_t>(InputTypeCount()));
    std::vector<GUID> majors(inputs.size()), subs(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        InputTypeAt(int(i), &majors[i], &subs[i]);
        inputs[i] = {&majors[i], &subs[i]};
    }
    const REGPINTYPES output = {&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM};
    REGFILTERPINS2 pins[2] = {};
    pins[0].nMediaTypes = UINT(inputs.size());
    pins[0].lpMediaType = inputs.data();
    pins[1].dwFlags = REG_PINFLAG_B_OUTPUT;
    pins[1].nMediaTypes = 1;
    pins[1].lpMediaType = &output;
    for (REGFILTERPINS2& pin : pins) pin.cInstances = 1;
    REGFILTER2 description = {};
    description.dwVersion = 2;
    description.dwMerit = MERIT_NORMAL;
    description.cPins2 = 2;
    description.rgPins2 = pins;
    return RegisterFilterInCategory(category, kMpegAudioDecoderClsid, kFilterName, description);
}

// regsvr32 initialises COM; a host that does not gets it here.
class ComScope {
  public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }

  private:
    HRESULT result_;
};

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        SetModuleInstance(instance);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    for (const ServerClass& entry : kClasses)
        if (IsEqualCLSID(*entry.clsid, clsid))
            return HandOutNew(new ClassFactory(entry.create), iid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() {
    return CanUnloadServer() ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
    const std::string module = ModulePath();
    if (module.empty()) return SELFREG_E_CLASS;
    ComScope com;
    for (const ServerClass& entry : kClasses) {
        const HRESULT result = RegisterComClass(*entry.clsid, entry.name, module, "Both");
        if (FAILED(result)) return result;
    }
    for (const GUID* category : {&CLSID_LegacyAmFilterCategory, &kPackageFilterCategory}) {
        const HRESULT result = RegisterFilter(*category);
        if (FAILED(result)) return result;
    }
    return S_OK;
}

STDAPI DllUnregisterServer() {
    ComScope com;
    HRESULT result = S_OK;
    for (const GUID* category : {&CLSID_LegacyAmFilterCategory, &kPackageFilterCategory}) {
        const HRESULT removed = UnregisterFilterFromCategory(*category, kMpegAudioDecoderClsid);
        if (FAILED(removed)) result = removed;
    }
    for (const ServerClass& entry : kClasses) {
        const HRESULT removed = UnregisterComClass(*entry.clsid);
        if (FAILED(removed)) result = removed;
    }
    return result;
}
