// Whether this build runs under AddressSanitizer: gcc names it with a
// macro, clang with a feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZELP_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELP_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZELP_ADDRESS_SANITIZER
#define ZELP_ADDRESS_SANITIZER 0
#endif
