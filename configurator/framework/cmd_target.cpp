// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/framework/cmd_target.h"

namespace {

// Routes window messages to handlers through message maps. DispatchMessageMap starts at the map
// GetMessageMap returns and follows baseMap towards the root; the first entry that Matches accepts
// has its thunk called, and the thunk's result ends the search. OnCmdMsg feeds a command into the
// same path.
bool Matches(const AFX_MSGMAP_ENTRY& entry, UINT message, WPARAM wParam, LPARAM lParam) {
    if (entry.message != message) return false;
    if (message == WM_COMMAND) return entry.id == LOWORD(wParam) && entry.code == HIWORD(wParam);
    if (message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        return header != nullptr && entry.code == header->code && entry.id == header->idFrom;
    }
    // Other messages are matched by number alone.
    return true;
}

} // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // An entry with a null thunk ends a table, so the root map matches nothing; its null baseMap
    // ends the walk.
    static const AFX_MSGMAP_ENTRY noEntries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP rootMap = {nullptr, noEntries};
    return &rootMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::DispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->baseMap ? map->baseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->entries; entry->thunk != nullptr; ++entry) {
            if (Matches(*entry, message, wParam, lParam))
                return entry->thunk(this, wParam, lParam, result);
        }
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code) {
    LRESULT ignored = 0;
    // Packs id and code the way Matches unpacks them, id in the low word and code in the high
    // word.
    return DispatchMessageMap(WM_COMMAND, MAKEWPARAM(id, code), 0, &ignored);
}
