#pragma once
// The C library looks at the system's zone file again at every local-time conversion when TZ
// is not set, which costs more than the conversion itself; reading a large table converts
// every date it holds. Run once at start, before any window or table.
//
// With TZ unset, sets it to ":/etc/localtime" (the same zone, read once); a TZ the user has
// set is left as it is.
void PinLocalTimeZone();
