#pragma once
/// \brief The textual connections that the application makes for every tool plug-in and every
/// palette plug-in, as constant data beside the two plug-in interfaces.
///
/// Each row names the sending end, the signal, the receiving end and the slot, as signatures in
/// the spelling the interfaces declare (`ESTATUS*`, `EDISPLAYUNIT`, ...). The application's plug-in
/// binding walks the rows and connects each with `connectPluginRow`, which also tells it which rows
/// to skip: a few slots are declared by one plug-in only, and the row connects nothing for the
/// others, without a warning.

#include "hxcore_export.h"

#include <array>

class QObject;

namespace hxplugin {

/// One end of a plug-in connection.
enum class EPluginEndpoint {
    Plugin,      ///< the plug-in's root object
    Application, ///< the application object
    MainMenu     ///< the main menu
};

/// Whether a row's slot must exist on every receiver.
enum class ESlotPresence {
    Required, ///< every receiver declares the slot
    Optional  ///< only some plug-ins declare it; the row is skipped for the others
};

struct SPluginConnection {
    EPluginEndpoint eSender;
    const char* pszSignal; ///< signature without the SIGNAL() prefix
    EPluginEndpoint eReceiver;
    const char* pszSlot;   ///< signature without the SLOT() prefix
    ESlotPresence eSlotPresence;
};

/// The 19 connections made for every tool plug-in, in the order the application makes them.
HXCORE_EXPORT extern const std::array<SPluginConnection, 19> kToolPluginConnections;
/// The 43 connections made for every palette plug-in, in the order the application makes them.
HXCORE_EXPORT extern const std::array<SPluginConnection, 43> kPalettePluginConnections;

/// Outcome of `connectPluginRow`.
enum class EConnectResult {
    Connected, ///< the connection was made
    Skipped,   ///< an optional slot that the receiver does not declare; nothing was made
    Failed     ///< Qt refused the connection (a missing object, signal or slot)
};

/// Makes the connection of one row between the given objects; the ends of the row choose among
/// them. A null object for an end that the row uses fails.
HXCORE_EXPORT EConnectResult connectPluginRow(const SPluginConnection& oRow, QObject* pPlugin,
                                              QObject* pApplication, QObject* pMainMenu);

} // namespace hxplugin
