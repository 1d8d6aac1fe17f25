#pragma once

#include <cstdint>

// The process-creation flags that give the updater a console window of its own on Windows, as plain
// integers with the values of the Windows SDK's names: the Qt-facing start uses them, and the
// cross-built checks compare them with the SDK's own and start a process with them under Wine.
namespace BrivelVersao::ConsolePropria {

inline constexpr std::uint32_t semJanela = 0x08000000;   // CREATE_NO_WINDOW
inline constexpr std::uint32_t consoleNova = 0x00000010; // CREATE_NEW_CONSOLE

// `flags` with CREATE_NO_WINDOW cleared and CREATE_NEW_CONSOLE set; the others as they were.
constexpr std::uint32_t flags(std::uint32_t flags)
{
    return (flags & ~semJanela) | consoleNova;
}

} // namespace BrivelVersao::ConsolePropria
