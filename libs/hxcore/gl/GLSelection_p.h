#pragma once
// A pick in OpenGL selection mode that never loses hits: when the selection buffer overflows
// (glRenderMode answers -1) the pick runs again with a larger buffer.

#include <functional>
#include <vector>

namespace hxviews {

struct SelectionHits {
    int nHits = 0;                    ///< hit records in the buffer
    std::vector<unsigned int> buffer; ///< the selection buffer
    /// The first name of the first hit record, or 0.
    long firstName() const;
};

/// Runs \a draw between glRenderMode(GL_SELECT) and glRenderMode(GL_RENDER) with a selection
/// buffer of \a nInitialSize entries, growing it while the pick overflows. \a draw sets up its
/// projection (with gluPickMatrix), initialises the name stack and draws the named handles; it is
/// called again for every larger buffer.
SelectionHits runSelection(const std::function<void()>& draw, int nInitialSize = 100);

/// Picks in a square of \a size pixels around the window point (\a wx, \a wy) of the current
/// viewport, with glOrtho(\a left, \a right, \a bottom, \a top, -1, 1) behind the pick matrix and
/// an identity model-view: \a drawNamed draws the named handles. Both matrices are restored and
/// the model-view matrix is current afterwards.
SelectionHits pickAround(int wx, int wy, double size, double left, double right, double bottom, double top,
                         const std::function<void()>& drawNamed);

} // namespace hxviews
