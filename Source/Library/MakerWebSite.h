#pragma once

namespace orvella::library
{
// The maker's pages, opened in the user's browser. Like the download server, no site exists yet: reserved
// names that never resolve, rather than ones somebody could register.
inline constexpr const char* makerHomePage = "https://www.kelvane-audio.invalid/";
inline constexpr const char* makerTermsPage = "https://www.kelvane-audio.invalid/terms-of-service/";
inline constexpr const char* tonewrightDownloadPage = "https://www.kelvane-audio.invalid/tonewright/";
} // namespace orvella::library
