#pragma once

// Network addresses as text and back, whether the machine is on a network or
// can reach the internet, and opening a web address in the user's browser.
// An IPv4 address is a 32-bit value whose high byte is the first part of its
// dotted form.

#include "platform/foundation/strings/CString.h"

// "0a:1b:..." : each of the six bytes as two lower-case hexadecimal digits.
CString FormatMACAddress(const UInt8 bytes[6]);
// "a.b.c.d", high byte first.
CString FormatIPAddress(UInt32 address);
// Without resolving: the dotted form, missing parts 0, a part above 255 or a
// text that is not dotted numbers gives 0. With resolving: the first IPv4
// address of the name or dotted text; 0 when it cannot be resolved.
UInt32 ParseIPAddress(const CString& text, bool resolve);
// The IPv4 address of the interface (-1: the default interface, the first
// one that is up and not the loopback); 0 when there is none.
UInt32 GetInterfaceAddress(SInt32 interfaceIndex);

// False while an item named "ForceNoNetwork" lies beside the application (a
// switch that simulates a machine without a network); otherwise whether the host name resolves and the
// machine has a route to it without first making a connection.
bool IsHostReachable(const CString& hostName);
// IsHostReachable of the host set by SetInternetReachabilityHost.
bool IsInternetReachable();
void SetInternetReachabilityHost(const CString& hostName);
CString GetInternetReachabilityHost();
// Level 0: the default interface has an address; level 1: the internet is
// reachable; any other level answers false.
bool IsNetworkAvailable(SInt32 level);
// Opens the address in the user's browser: -50 for an empty address, -108
// when no browser can be started.
OSErr OpenURL(const CString& address);

// The reachability answer for a host, as flags; tests replace it to give the
// answers a real network here cannot (null: the system's answer).
enum : UInt32 { kReachabilityReachable = 1u << 1, kReachabilityConnectionRequired = 1u << 2 };
using ReachabilityProbe = bool (*)(const char* hostName, UInt32* flags);
ReachabilityProbe SetReachabilityProbe(ReachabilityProbe probe);

// The same services under the names other layers call them by.
inline CString FormatIPv4Address(UInt32 address) { return FormatIPAddress(address); }
inline UInt32 ResolveIPv4Address(const CString& text) { return ParseIPAddress(text, true); }
inline UInt32 GetLocalIPv4Address() { return GetInterfaceAddress(-1); }
inline OSErr LaunchURL(const CString& address) { return OpenURL(address); }
