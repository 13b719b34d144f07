// Dialog templates as the resource compiler stores them: the dialog's frame and its
// controls, with window styles and places in dialog units.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform::gui {

constexpr std::uint32_t WS_POPUP = 0x80000000u;
constexpr std::uint32_t WS_CHILD = 0x40000000u;
constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
constexpr std::uint32_t WS_DISABLED = 0x08000000u;
constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
constexpr std::uint32_t WS_BORDER = 0x00800000u;
constexpr std::uint32_t WS_VSCROLL = 0x00200000u;
constexpr std::uint32_t WS_HSCROLL = 0x00100000u;
constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
constexpr std::uint32_t WS_GROUP = 0x00020000u;
constexpr std::uint32_t WS_TABSTOP = 0x00010000u;
constexpr std::uint32_t DS_SETFONT = 0x40u;
constexpr std::uint32_t DS_MODALFRAME = 0x80u;

constexpr std::uint32_t BS_PUSHBUTTON = 0x0u;
constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1u;
constexpr std::uint32_t BS_AUTOCHECKBOX = 0x3u;
constexpr std::uint32_t BS_GROUPBOX = 0x7u;
constexpr std::uint32_t BS_TYPEMASK = 0xFu;

constexpr std::uint32_t ES_LEFT = 0x0u;
constexpr std::uint32_t ES_MULTILINE = 0x4u;
constexpr std::uint32_t ES_AUTOVSCROLL = 0x40u;
constexpr std::uint32_t ES_AUTOHSCROLL = 0x80u;
constexpr std::uint32_t ES_READONLY = 0x800u;

constexpr std::uint32_t SS_LEFT = 0x0u;
constexpr std::uint32_t SS_CENTER = 0x1u;
constexpr std::uint32_t SS_RIGHT = 0x2u;
constexpr std::uint32_t SS_TYPEMASK = 0x1Fu;
constexpr std::uint32_t SS_PATHELLIPSIS = 0x8000u;

struct ControlTemplate {
    int id;
    // "BUTTON", "EDIT", "STATIC", or a registered window class such as "THERMO".
    std::string_view className;
    std::string_view text;
    std::uint32_t style;
    int x;
    int y;
    int width;
    int height;
};

struct DialogTemplate {
    // A named template ("WELCOME"), or 0 and a number (108).
    std::string_view name;
    unsigned number;
    std::string_view caption;
    std::uint32_t style;
    int x;
    int y;
    int width;
    int height;
    std::string_view fontName;
    int fontPointSize;
    std::span<const ControlTemplate> controls;
};

}  // namespace platform::gui
