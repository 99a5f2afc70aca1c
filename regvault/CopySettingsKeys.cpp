#include "regvault/CopySettingsKeys.h"

#include <algorithm>
#include <string>

namespace regvault {
namespace {

constexpr const char* kSubkeys[] = {"AlertList", "ExcludeList", "Settings"};
constexpr uint32_t kFirstBufferSize = 512;
// Where the name buffer stops growing: far beyond the registry's longest value name (16,383
// characters), so that a registry that keeps answering kMoreData cannot hold the copy forever.
constexpr uint32_t kMaxNameBufferSize = 1u << 24;

// Buffers for one value at a time that grow to fit the largest value met so far. They are
// strings, whose code the C++ library itself carries, so that the library exports nothing but
// its two entries.
class ValueBuffers {
public:
    ValueBuffers() : m_name(kFirstBufferSize, '\0'), m_data(kFirstBufferSize, '\0') {}

    // Enumerates the value at index, growing the buffers until it fits. kSuccess, kNoMoreItems
    // or the error that ended the enumeration.
    long Enumerate(RegistryApi& api, RegistryApi::Key key, uint32_t index) {
        while (true) {
            uint32_t nameSize = static_cast<uint32_t>(m_name.size());
            m_dataSize = static_cast<uint32_t>(m_data.size());
            const long status =
                api.EnumValue(key, index, m_name.data(), &nameSize, &m_type, Bytes(), &m_dataSize);
            if (status != RegistryApi::kMoreData)
                return status;
            // Windows tells the size the data needs but not the name's: the name grows by
            // doubling when the data was not what did not fit.
            if (m_dataSize > m_data.size())
                m_data.resize(m_dataSize);
            else if (m_name.size() < kMaxNameBufferSize)
                m_name.resize(std::max<size_t>(nameSize, 2 * m_name.size()));
            else
                return status;
        }
    }

    const char* Name() const { return m_name.data(); }
    uint32_t Type() const { return m_type; }
    const unsigned char* Data() const {
        return reinterpret_cast<const unsigned char*>(m_data.data());
    }
    uint32_t DataSize() const { return m_dataSize; }

private:
    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(m_data.data()); }

    std::string m_name;
    std::string m_data;
    uint32_t m_type = 0;
    uint32_t m_dataSize = 0;
};

// Copies every value, whatever its size; false when the enumeration failed before the end or
// a value could not be written (the values after it are still copied).
bool CopyValues(RegistryApi& api, RegistryApi::Key source, RegistryApi::Key destination) {
    ValueBuffers value;
    bool whole = true;
    for (uint32_t index = 0;; ++index) {
        const long status = value.Enumerate(api, source, index);
        if (status == RegistryApi::kNoMoreItems)
            return whole;
        if (status != RegistryApi::kSuccess)
            return false;
        if (api.SetValue(destination, value.Name(), value.Type(), value.Data(), value.DataSize()) !=
            RegistryApi::kSuccess)
            whole = false;
    }
}

// Copies the three subkeys in order; false when one of them could not be copied whole. A
// subkey missing in the source, or one that cannot be created in the destination, ends the
// copy there.
bool CopySubkeys(RegistryApi& api, RegistryApi::Key source, RegistryApi::Key destination) {
    bool whole = true;
    for (const char* subkey : kSubkeys) {
        RegistryApi::Key from = nullptr;
        if (api.OpenKey(source, subkey, &from) != RegistryApi::kSuccess)
            return false;
        RegistryApi::Key to = nullptr;
        if (api.CreateKey(destination, subkey, &to) != RegistryApi::kSuccess) {
            api.CloseKey(from);
            return false;
        }
        if (!CopyValues(api, from, to))
            whole = false;
        api.CloseKey(to);
        api.CloseKey(from);
    }
    return whole;
}

}  // namespace

int CopySettingsKeys(RegistryApi& api, CopyDirection direction) {
    const bool save = direction == CopyDirection::Save;
    RegistryApi::Key source = nullptr;
    if (api.OpenKey(api.CurrentUser(), save ? kLiveKey : kBackupKey, &source) !=
        RegistryApi::kSuccess)
        return 1;  // nothing to copy; the destination is not created
    RegistryApi::Key destination = nullptr;
    if (api.CreateKey(api.CurrentUser(), save ? kBackupKey : kLiveKey, &destination) !=
        RegistryApi::kSuccess) {
        api.CloseKey(source);
        return 0;
    }
    const int result = CopySubkeys(api, source, destination) ? 1 : 0;
    api.CloseKey(destination);
    api.CloseKey(source);
    return result;
}

}  // namespace regvault
