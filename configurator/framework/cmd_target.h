// SPDX-License-Identifier: BSD-2-Clause
// Message maps: each class that handles window messages lists them in a
// static table, and a class's table links to its base class's table. A row
// holds a small function, written by the ON_ macro, that unpacks the
// message's parameters for the member function, so no member-function
// pointers of different types are ever cast into one another.
#pragma once

#include <windows.h>

class CCmdTarget;

// Returns TRUE when the message was handled; may set *result.
typedef BOOL (*AfxMessageThunk)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);

struct AFX_MSGMAP_ENTRY {
    UINT message; // WM_COMMAND for commands, WM_NOTIFY for notifications, else the message
    UINT code;    // notification code of WM_NOTIFY or WM_COMMAND; 0 otherwise
    UINT id;      // control or command identifier; 0 when the message has none
    AfxMessageThunk thunk;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*baseMap)();
    const AFX_MSGMAP_ENTRY* entries; // ends with a row whose thunk is null
};

class CCmdTarget {
  public:
    virtual ~CCmdTarget() = default;

    // Looks the message up in this object's map and its bases' maps, most
    // derived first, and runs the first matching handler.
    BOOL DispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // A WM_COMMAND with this identifier and notification code.
    virtual BOOL OnCmdMsg(UINT id, UINT code);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                                                                      \
  public:                                                                                          \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;                                              \
                                                                                                   \
  protected:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, nullptr }                                                                           \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, messageEntries};       \
    return &messageMap;                                                                            \
    }

// void memberFxn()
#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, 0, static_cast<UINT>(id),                                                         \
     [](CCmdTarget* target, WPARAM, LPARAM, LRESULT*) -> BOOL {                                    \
         (static_cast<ThisClass*>(target)->*(&memberFxn))();                                       \
         return TRUE;                                                                              \
     }},

// void memberFxn(NMHDR* header, LRESULT* result)
#define ON_NOTIFY(code, id, memberFxn)                                                             \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id),                                    \
     [](CCmdTarget* target, WPARAM, LPARAM lParam, LRESULT* result) -> BOOL {                      \
         (static_cast<ThisClass*>(target)->*(&memberFxn))(reinterpret_cast<NMHDR*>(lParam),        \
                                                          result);                                 \
         return TRUE;                                                                              \
     }},

// void OnSize(UINT type, int cx, int cy)
#define ON_WM_SIZE()                                                                               \
    {WM_SIZE, 0, 0, [](CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT*) -> BOOL {       \
         static_cast<ThisClass*>(target)->OnSize(static_cast<UINT>(wParam),                        \
                                                 static_cast<short>(LOWORD(lParam)),               \
                                                 static_cast<short>(HIWORD(lParam)));              \
         return TRUE;                                                                              \
     }},

// void OnDpiChanged(UINT dpi, const RECT* suggested): the window has moved to
// a screen of another dpi (or the screen's dpi changed); suggested is the
// window's rectangle scaled for it. The default processing follows, as the
// dialog manager scales a dialog's template controls there.
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#define ON_WM_DPICHANGED()                                                                         \
    {WM_DPICHANGED, 0, 0, [](CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT*) -> BOOL { \
         static_cast<ThisClass*>(target)->OnDpiChanged(HIWORD(wParam),                             \
                                                       reinterpret_cast<const RECT*>(lParam));     \
         return FALSE;                                                                             \
     }},

// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON()                                                                      \
    {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM, LRESULT* result) -> BOOL {     \
         *result = reinterpret_cast<LRESULT>(static_cast<ThisClass*>(target)->OnQueryDragIcon());  \
         return TRUE;                                                                              \
     }},
