// A zip package held in memory or in a file, read through libzip under the limits of
// core/index/OfficeXmlFilter.h: the member count, member paths that leave the package,
// encrypted members, and parts that inflate beyond their limits (zip bombs).
#pragma once

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/index/OfficeXmlFilter.h"
#include "core/platform/Format.h"

namespace tallowfin::office {

// A zip package opened through libzip, checked member by member when opened.
class CZipPackage {
public:
    CZipPackage() = default;
    ~CZipPackage() {
        if (m_pZip) zip_discard(m_pZip);
    }
    CZipPackage(const CZipPackage&) = delete;
    CZipPackage& operator=(const CZipPackage&) = delete;

    // Takes the source (freed on failure too). 0, or -1 with reason.
    int Open(zip_source_t* src, std::string& reason) {
        zip_error_t error;
        zip_error_init(&error);
        m_pZip = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!m_pZip) {
            reason = Format("not a readable zip archive (truncated or damaged): %s", zip_error_strerror(&error));
            zip_error_fini(&error);
            zip_source_free(src);
            return -1;
        }
        zip_error_fini(&error);
        return Check(reason);
    }

    // Reads the member; 1 read, 0 no such member, -1 refused with reason.
    int Read(const std::string& name, std::string& out, std::string& reason) {
        out.clear();
        // Part names compare without case: a package may name xl/SharedStrings.xml a
        // part its content types call /xl/sharedStrings.xml.
        zip_int64_t index = zip_name_locate(m_pZip, name.c_str(), ZIP_FL_NOCASE);
        if (index < 0) return 0;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_pZip, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
            reason = Format("member %s cannot be read: %s", name.c_str(), zip_strerror(m_pZip));
            return -1;
        }
        int64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<int64_t>(st.comp_size) : 0;
        int64_t limit = std::min({kMaxPartBytes, kMaxTotalPartBytes - m_nInflated,
                                  std::max(kRatioFloorBytes, compressed * kMaxRatio)});
        zip_file_t* file = zip_fopen_index(m_pZip, static_cast<zip_uint64_t>(index), 0);
        if (!file) {
            reason = Format("member %s cannot be read: %s", name.c_str(), zip_strerror(m_pZip));
            return -1;
        }
        char buf[64 * 1024];
        int rc = 1;
        for (;;) {
            zip_int64_t n = zip_fread(file, buf, sizeof buf);
            if (n < 0) {
                reason = Format("member %s is damaged: %s", name.c_str(), zip_file_strerror(file));
                rc = -1;
                break;
            }
            if (n == 0) break;
            if (static_cast<int64_t>(out.size()) + n > limit) {
                reason = Format("member %s inflates beyond %lld bytes from %lld (a zip bomb)", name.c_str(),
                                static_cast<long long>(limit), static_cast<long long>(compressed));
                rc = -1;
                break;
            }
            out.append(buf, static_cast<size_t>(n));
        }
        zip_fclose(file);
        if (rc < 0) {
            out.clear();
            return -1;
        }
        m_nInflated += static_cast<int64_t>(out.size());
        return 1;
    }

private:
    // Every member: the count, the path and the encryption.
    int Check(std::string& reason) {
        zip_int64_t count = zip_get_num_entries(m_pZip, 0);
        if (count < 0 || count > kMaxMembers) {
            reason = Format("the archive has %lld members, more than %lld", static_cast<long long>(count),
                            static_cast<long long>(kMaxMembers));
            return -1;
        }
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(m_pZip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
                reason = Format("member %lld cannot be read: %s", static_cast<long long>(i), zip_strerror(m_pZip));
                return -1;
            }
            std::string_view name(st.name);
            if (UnsafeName(name)) {
                reason = Format("member path %s leaves the package", st.name);
                return -1;
            }
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
                reason = Format("member %s is encrypted", st.name);
                return -1;
            }
        }
        return 0;
    }

    static bool UnsafeName(std::string_view name) {
        if (name.empty() || name.front() == '/' || name.front() == '\\') return true;
        if (name.size() >= 2 && name[1] == ':') return true;  // a drive letter
        size_t start = 0;
        for (size_t i = 0; i <= name.size(); ++i) {
            if (i == name.size() || name[i] == '/' || name[i] == '\\') {
                if (name.substr(start, i - start) == "..") return true;
                start = i + 1;
            }
        }
        return false;
    }

    zip_t* m_pZip = nullptr;
    int64_t m_nInflated = 0;
};

inline zip_source_t* BufferSource(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_error_fini(&error);
    return src;
}

}  // namespace tallowfin::office
