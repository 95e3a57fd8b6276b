/*
 * Sets DCMTK up once per process behind a once flag and reports on every call whether a dictionary
 * is loaded; the exported function forwards to the internal one.
 */
#include "dcmtk/config/osconfig.h"

#include "common/DcmtkSetup_p.h"

#include "dcmtk/dcmdata/dcdict.h"
#include "dcmtk/dcmdata/dcrledrg.h"
#include "dcmtk/dcmjpeg/djdecode.h"
#include "dcmtk/dcmjpls/djdecode.h"
#include "dcmtk/oflog/oflog.h"

#include <mutex>
#include <string>

namespace hxdicom_p {

bool ensureDcmtk()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
        if (!dcmDataDict.isDictionaryLoaded()) {
            // The write lock spans the loading and must be given back before isDictionaryLoaded()
            // below, which takes the lock for reading.
            DcmDataDictionary& dict = dcmDataDict.wrlock();
#ifdef DCM_DICT_DEFAULT_PATH
            // The default path lists several files; each is loaded on its own.
            const std::string paths = DCM_DICT_DEFAULT_PATH;
            size_t begin = 0;
            while (begin <= paths.size()) {
                size_t end = paths.find(ENVIRONMENT_PATH_SEPARATOR, begin);
                if (end == std::string::npos)
                    end = paths.size();
                const std::string one = paths.substr(begin, end - begin);
                if (!one.empty())
                    dict.loadDictionary(one.c_str(), OFFalse);
                // After the last entry end is paths.size(), so begin passes it and the loop ends:
                // two one-letter entries (size 3) give begin 0, 2 and 4.
                begin = end + 1;
            }
#endif
            dcmDataDict.wrunlock();
        }
        DcmRLEDecoderRegistration::registerCodecs();
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
    });
    return dcmDataDict.isDictionaryLoaded();
}

} // namespace hxdicom_p

#include "common/DcmtkSetup.h"

namespace hxdicom {

bool setupDcmtk()
{
    return hxdicom_p::ensureDcmtk();
}

} // namespace hxdicom
