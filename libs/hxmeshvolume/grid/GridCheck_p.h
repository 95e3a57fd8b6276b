#pragma once
/// \brief Preconditions of the grid operations: a violated one is a programming error that stops
/// the program with the condition's text.

#include <QtGlobal>

#define HX_GRID_REQUIRE(cond, text)                                                                \
    do {                                                                                           \
        if (!(cond))                                                                               \
            qFatal("%s", text);                                                                    \
    } while (false)
