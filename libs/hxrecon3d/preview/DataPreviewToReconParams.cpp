/*
 * Copies a preview record entry by entry, with the copy constructor going through the assignment
 * so that both follow the same rule for images.
 */
#include "hxrecon3d/preview/DataPreviewToReconParams.h"

DataPreviewToReconParams::DataPreviewToReconParams() = default;

DataPreviewToReconParams::DataPreviewToReconParams(const DataPreviewToReconParams& other)
{
    *this = other;
}

DataPreviewToReconParams::~DataPreviewToReconParams() = default;

DataPreviewToReconParams& DataPreviewToReconParams::operator=(const DataPreviewToReconParams& other)
{
    // Without this test a self-assignment would clear the hashes it is about to read from.
    if (&other == this)
        return *this;
    m_hashParams.clear();
    for (auto it = other.m_hashParams.cbegin(); it != other.m_hashParams.cend(); ++it)
        m_hashParams.insert(it.key(), it.value());
    // CILImage copies its pixels on copy construction, so the images do not share storage.
    m_hashImages.clear();
    for (auto it = other.m_hashImages.cbegin(); it != other.m_hashImages.cend(); ++it)
        m_hashImages.insert(it.key(), CILImage(it.value()));
    return *this;
}
