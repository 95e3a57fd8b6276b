#include "hxtoolkit/status/HXSStatusMessages.h"

#include <QDir>

const char* const strErrorMessages[HXS_STATUS_MESSAGE_COUNT] = {
    " No Problems Encountered ",
    " Success.",
    " Could not locate the requested file on disk ",
    " Header not found in the file ",
    " Possibly empty file ",
    " Possibly corrupt file ",
    " Could not read file. ",
    " Could not write file. ",
    " Persistent storage has insufficient space. ",
    " File has not been closed. ",
    " End of file has been reached. ",
    " Unable to open file. ",
    " File operation failed. ",
    " Delete operation failed. ",
    " Updating a operation failed. ",
    " A required formatting character not found. ",
    " Attempt to use/pass an invalid pointer. ",
    " Unknown or unsupported Command. ",
    " Wrong information passed. ",
    " Argument was invalid. ",
    " Invalid characters detected. ",
    " Data type specified is invalid. ",
    " Invalid media/picture file type. ",
    " Log updation operation failed. ",
    " The specified Id is not found",
    " Timer object created. ",
    " Failed to create timer object. ",
    " Match found.",
    " Match not found. ",
    " End of buffer was encountered.\nUnable to continue.",
    " Feature not supported.\nUnable to continue.",
    " Unknown error detected.\nUnable to continue.",
    " Critical error detected.\nUnable to continue.",
    " Invalid system state to perform requested operation. ",
    " Unable to allocate memory for operation.\nUnable to continue.",
    " Initialization of one or several modules failed.",
    " Un-Initialization of one or several modules failed. ",
    " Remove operation failed. ",
    " Selected item is already present. ",
    " Invalid file type found.\n Unable to continue.",
    " Required images not found. ",
    " Dataset with that image number already exists. Do you want to reload the dataset?",
    " Failure while closing dataset window with Image Number : ",
    " A valid printer was not found.\nPlease run printer setup OR contact your System Administrator.",
    " One or more necessary files required to load the dataset were not found. Loading of dataset failed.",
    " Invalid image. Unable to continue",
    " Process Aborted.",
    " Process Failed.",
    " Invalid input data. Unable to continue.",
    " Requested section key not found in Clickinfo.txt.",
    " Crop rectangle not defined.",
    " Invalid command line argument specified.",
    " Surface Topography related data not available.",
    " The current folder does not contain any sub-folders",
    " The current folder is last folder present in its parent",
    " Could not write to System Registry. Application settings were not saved",
    " Valid Dataset(s) could not be found in the specified path.",
    " Aborted by User. ",
    "User ID must be two or three letters (A-Z).",
    "'userlabelnames.txt' is corrupted.",
    " Directory creation failed..",
    " Image has to be Photograph or Luminescent type to continue.",
    " Incorrect File/Dataset path specified.",
    " Data or images related to Surface Topography Analysis not available\n Unable to continue.",
    " Write permissions not enabled for the specified Folder or File.",
    " Read permissions not enabled for the specified Folder or File.",
    " Error in loading volume data.",
    " Error in loading mesh data.",
    "One or more loaded images do not support this operation.",
    "Apply to all option cannot be applied in 3D View.",
    "Insufficient data to continue with Spectral Analysis",
    "Unable to find any valid sections in ClickInfo.txt",
    "Unable to find any valid sections in SequenceInfo.txt",
    "Unable to fit organs to the mouse mesh.",
    "Unsupported organ database for fitting organs to the mouse mesh",
    "No organs available to fit to the mouse mesh",
    "Unable to create a QuickTime media file.\nPlease verify QuickTime 7.0 is installed and try again.",
    "",
    "",
    "Motor controller command failed",
    "Motors are still moving",
    "Motor pssitioning failed",
    "Spectral Camera configuration file not found",
    "Cannot find system configuration file.\n Please make sure it is in the application path before launching the application.",
    "Improper selection of mask during auto fluorescent background subtraction",
    "Very low memory encountered - Unable to load the complete sequence.",
    "Very low memory encountered - Unable to load the dataset.",
    "Unable to load volume data - File does not contain valid 3D data.",
    "Sequence does not contain any ClickNumbers.",
};

QString getStatusMessage(int status)
{
    if (status < 0 || status >= HXS_STATUS_MESSAGE_COUNT)
        return QString();
    return QString::fromLatin1(strErrorMessages[status]);
}

QString failureLogText(const QString& strText, const QString& strPath, int status)
{
    QString strLine = strText + QLatin1Char(' ') + QDir::toNativeSeparators(strPath);
    const QString strReason = getStatusMessage(status).simplified();
    if (!strReason.isEmpty())
        strLine += QStringLiteral(" (") + strReason + QLatin1Char(')');
    return strLine;
}
