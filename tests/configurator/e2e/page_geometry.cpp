// SPDX-License-Identifier: BSD-2-Clause
// Driver commands on a page's size: "page-info", what a filter's page says
// of itself (PROPPAGEINFO) on this screen, beside the size its dialog
// template takes in the template's font at this screen's dpi; and
// "page-geometry", where the page shown lies and what of it can be seen,
// with every one of its controls.
#include "tests/configurator/e2e/configurator_windows.h"
#include "tests/configurator/e2e/driver_support.h"
#include "tests/configurator/e2e/remote_buffer.h"

#include "configurator/framework/com_ptr.h"

#include <commctrl.h>
#include <ocidl.h>
#include <strmif.h>
#include <uuids.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// {3F0DBE75-F39C-4B92-911C-C3250E1EB7FC}
const GUID kFilterCategory = {
    0x3F0DBE75, 0xF39C, 0x4B92, {0x91, 0x1C, 0xC3, 0x25, 0x0E, 0x1E, 0xB7, 0xFC}};

std::string Narrow(const wchar_t* text) {
    char buffer[512] = {};
    if (text != nullptr)
        WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer - 1, nullptr, nullptr);
    return buffer;
}

// The filter of the package's category with this friendly name.
ComPtr<IBaseFilter> FindFilter(const std::string& name) {
    ComPtr<ICreateDevEnum> devices;
    ComPtr<IEnumMoniker> monikers;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum, devices.ReleaseAndGetVoidAddressOf())) ||
        devices->CreateClassEnumerator(kFilterCategory, monikers.ReleaseAndGetAddressOf(), 0) !=
            S_OK)
        return {};
    ComPtr<IMoniker> moniker;
    while (monikers->Next(1, moniker.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
        ComPtr<IPropertyBag> bag;
        if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                          bag.ReleaseAndGetVoidAddressOf())))
            continue;
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        const bool named = bag->Read(L"FriendlyName", &value, nullptr) == S_OK &&
                           value.vt == VT_BSTR && Narrow(value.bstrVal) == name;
        VariantClear(&value);
        ComPtr<IBaseFilter> filter;
        if (named && SUCCEEDED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                                     filter.ReleaseAndGetVoidAddressOf())))
            return filter;
    }
    return {};
}

// A dialog template's size in dialog units and its font, read from the
// DLGTEMPLATEEX in a module's resources.
struct TemplateFacts {
    int cx = 0, cy = 0;
    int points = 0;
    std::wstring face;
};

const WORD* SkipSzOrOrd(const WORD* at) {
    if (*at == 0xFFFF) return at + 2;
    while (*at != 0) ++at;
    return at + 1;
}

bool ReadTemplate(const std::string& module, int dialog, TemplateFacts* facts) {
    HMODULE data = LoadLibraryExA(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (data == nullptr) return false;
    bool read = false;
    HRSRC resource =
        FindResourceA(data, MAKEINTRESOURCEA(dialog), MAKEINTRESOURCEA(5)); // RT_DIALOG
    const WORD* words = nullptr;
    if (resource != nullptr)
        words = static_cast<const WORD*>(LockResource(LoadResource(data, resource)));
    // dlgVer 1, signature 0xFFFF, then helpID, exStyle, style (3 DWORDs),
    // cDlgItems, x, y, cx, cy, menu, class, title, and with DS_SETFONT the
    // point size, weight, italic and charset, and the typeface.
    if (words != nullptr && words[0] == 1 && words[1] == 0xFFFF) {
        const WORD* at = words + 2 + 6;
        facts->cx = short(at[3]);
        facts->cy = short(at[4]);
        at = SkipSzOrOrd(SkipSzOrOrd(SkipSzOrOrd(at + 5)));
        facts->points = at[0];
        facts->face = reinterpret_cast<const wchar_t*>(at + 3);
        read = true;
    }
    FreeLibrary(data);
    return read;
}

// Pixels of a template at this screen's dpi, as dialog units convert: the
// font's average character width over 4 and its height over 8.
SIZE TemplatePixels(const TemplateFacts& facts) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    HFONT font = CreateFontW(-MulDiv(facts.points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                             FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, facts.face.c_str());
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(screen, &metrics);
    SIZE letters = {};
    GetTextExtentPoint32W(screen, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                          &letters);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    const int baseX = (letters.cx / 26 + 1) / 2, baseY = metrics.tmHeight;
    return {MulDiv(facts.cx, baseX, 4), MulDiv(facts.cy, baseY, 8)};
}

int DescribePage(const Arguments& args) {
    ComPtr<IBaseFilter> filter = FindFilter(args[0]);
    if (!filter) return Fail("no filter \"%s\" in the package's category", args[0].c_str());
    ComPtr<ISpecifyPropertyPages> specify;
    CAUUID pages = {0, nullptr};
    if (filter->QueryInterface(IID_ISpecifyPropertyPages, specify.ReleaseAndGetVoidAddressOf()) !=
            S_OK ||
        specify->GetPages(&pages) != S_OK || pages.cElems == 0)
        return Fail("the filter offers no page");
    ComPtr<IPropertyPage> page;
    const HRESULT created = CoCreateInstance(pages.pElems[0], nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IPropertyPage, page.ReleaseAndGetVoidAddressOf());
    CoTaskMemFree(pages.pElems);
    if (FAILED(created)) return Fail("the page cannot be made: 0x%08lx", (unsigned long)created);
    PROPPAGEINFO info = {};
    info.cb = sizeof info;
    if (page->GetPageInfo(&info) != S_OK) return Fail("GetPageInfo failed");
    std::printf("page-info %ld %ld\n", info.size.cx, info.size.cy);
    std::printf("page-title %s\n", Narrow(info.pszTitle).c_str());
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    TemplateFacts facts;
    if (args.size() >= 3 && ReadTemplate(args[1], int(NumberArgument(args, 2, 0)), &facts)) {
        const SIZE pixels = TemplatePixels(facts);
        std::printf("template-units %d %d\n", facts.cx, facts.cy);
        std::printf("template-pixels %ld %ld\n", pixels.cx, pixels.cy);
    }
    return 0;
}

RECT ScreenRectOf(HWND window, bool client) {
    RECT rect = {};
    if (client) {
        GetClientRect(window, &rect);
        MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    } else {
        GetWindowRect(window, &rect);
    }
    return rect;
}

void PrintInPage(const char* name, HWND page, RECT rect) {
    MapWindowPoints(HWND_DESKTOP, page, reinterpret_cast<POINT*>(&rect), 2);
    std::printf("%s %ld %ld %ld %ld\n", name, rect.left, rect.top, rect.right, rect.bottom);
}

} // namespace

int PageInfoCommand(const Arguments& args) {
    if (args.empty()) return Fail("page-info needs a filter name");
    // Measured as the configurator measures: aware of the screen's dpi.
    SetProcessDPIAware();
    if (FAILED(CoInitialize(nullptr))) return Fail("CoInitialize failed");
    const int status = DescribePage(args);
    CoUninitialize();
    return status;
}

int PageGeometryCommand(const Arguments&) {
    HWND main = RequireMainWindow();
    if (main == nullptr) return 1;
    HWND tabs = RequireShownTabs(main);
    if (tabs == nullptr) return 1;
    HWND page = ShownPage(tabs);
    if (page == nullptr) return Fail("no page is shown");
    // What can be seen of the page: inside the tab control's display area,
    // the pane and the main window's client area.
    RECT display = {};
    GetClientRect(tabs, &display);
    RemoteBuffer buffer(tabs, sizeof(RECT));
    if (!buffer.Write(0, &display, sizeof display))
        return Fail("no memory in the configurator's process");
    SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, buffer.Param());
    if (!buffer.Read(0, &display, sizeof display)) return Fail("no display area of the tabs");
    MapWindowPoints(tabs, HWND_DESKTOP, reinterpret_cast<POINT*>(&display), 2);
    RECT visible = ScreenRectOf(page, false);
    for (const RECT& around :
         {display, ScreenRectOf(GetParent(tabs), true), ScreenRectOf(main, true)})
        IntersectRect(&visible, &visible, &around);
    RECT client = {};
    GetClientRect(page, &client);
    std::printf("page-client %ld %ld\n", client.right, client.bottom);
    PrintInPage("page-visible", page, visible);
    for (HWND child = GetWindow(page, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        const std::string name = "control " + std::to_string(GetDlgCtrlID(child) & 0xFFFF);
        PrintInPage(name.c_str(), page, ScreenRectOf(child, false));
    }
    return 0;
}
