#pragma once
// What the plug-in bases ask of the data windows: the active window and the sequence or dataset a
// window shows. Every such call of the plug-in code goes through these functions.

class CHXSChildWindow;
class CHXSDataset;
class CHXSSequenceDataset;

namespace hxplugin {

/// The active data window; null without one.
CHXSChildWindow* activeWindow();
/// Whether \a pWindow is a sequence window.
bool isSequenceWindow(CHXSChildWindow* pWindow);
/// The sequence a sequence window shows.
CHXSSequenceDataset* sequenceOfWindow(CHXSChildWindow* pWindow);
/// The dataset an image window shows.
CHXSDataset* datasetOfWindow(CHXSChildWindow* pWindow);

} // namespace hxplugin
