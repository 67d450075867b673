# Demo build settings: the vendor API host and the per-profile API
# credentials. These values are obviously fake placeholders that only the
# local stand-in API accepts. A release build points VYN_CREDENTIALS_FILE at
# a file of the same shape kept outside the repository.
set(VYN_API_BASE_URL "https://localhost:18443")
# Plain-HTTP host of the advertising partner's conversion pixel.
set(VYN_PIXEL_BASE_URL "http://localhost:18080")
# CA bundle file the API client verifies the server against; empty means the
# system's trust store. Wine's TLS layer verifies nothing without one.
set(VYN_API_CA_BUNDLE "")

# Standard and partner editions share one set, the two 64-bit editions
# another, the Android 8 edition its own.
set(VYN_CRED_STANDARD_TOKEN_CN   "DE0000000000000000000000000000A1")
set(VYN_CRED_STANDARD_TOKEN_INTL "DE0000000000000000000000000000A2")
set(VYN_CRED_STANDARD_SECRET_CN  "DE0000000000000000000000000000A3")
set(VYN_CRED_STANDARD_SECRET_INTL "DE0000000000000000000000000000A4")
set(VYN_CRED_ROM8_TOKEN_CN       "DE0000000000000000000000000000B1")
set(VYN_CRED_ROM8_TOKEN_INTL     "DE0000000000000000000000000000B2")
set(VYN_CRED_ROM8_SECRET_CN      "DE0000000000000000000000000000B3")
set(VYN_CRED_ROM8_SECRET_INTL    "DE0000000000000000000000000000B4")
set(VYN_CRED_X64_TOKEN_CN        "DE0000000000000000000000000000C1")
set(VYN_CRED_X64_TOKEN_INTL      "DE0000000000000000000000000000C2")
set(VYN_CRED_X64_SECRET_CN       "DE0000000000000000000000000000C3")
set(VYN_CRED_X64_SECRET_INTL     "DE0000000000000000000000000000C4")
