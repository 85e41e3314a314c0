/*
 * Declares the result codes that library operations return to the host, plus the function that
 * names them. Each code is a plain int32_t, the same type as ACFResult, so both kinds of result
 * pass through each other's functions unchanged. The library's own codes lie between -20001 and
 * -20046, outside the range set aside for the plug-in.
 */
#pragma once

#include "aax/common/AAX_CString.h"

#include <cstdint>

// Every AAX operation that can fail reports one of these: 0 is success,
// negative values are failures.
using AAX_ResultCode = int32_t;

// This is the only value AAX_CheckedResult accepts, and it equals ACF_OK. That is why
// ACFGetClassFactory can return an AAX code as its ACF result.
inline constexpr AAX_ResultCode AAX_SUCCESS = 0;
inline constexpr AAX_ResultCode AAX_ERROR_INVALID_PARAMETER_ID = -20001;
inline constexpr AAX_ResultCode AAX_ERROR_INVALID_STRING_CONVERSION = -20002;
inline constexpr AAX_ResultCode AAX_ERROR_INVALID_METER_INDEX = -20003;
// AAXRegisterPlugin returns this when the host collection refuses to give up the plug-in record.
inline constexpr AAX_ResultCode AAX_ERROR_NULL_OBJECT = -20004;
inline constexpr AAX_ResultCode AAX_ERROR_OLDER_VERSION = -20005;
inline constexpr AAX_ResultCode AAX_ERROR_INVALID_CHUNK_INDEX = -20006;
inline constexpr AAX_ResultCode AAX_ERROR_INVALID_CHUNK_ID = -20007;
inline constexpr AAX_ResultCode AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008;
// ACFGetClassFactory answers with this code, as the plug-in has no class factory.
inline constexpr AAX_ResultCode AAX_ERROR_UNIMPLEMENTED = -20009;
inline constexpr AAX_ResultCode AAX_ERROR_INVALID_PARAMETER_INDEX = -20010;
inline constexpr AAX_ResultCode AAX_ERROR_NOT_INITIALIZED = -20011;
inline constexpr AAX_ResultCode AAX_ERROR_ACF_ERROR = -20012;
inline constexpr AAX_ResultCode AAX_ERROR_INVALID_METER_TYPE = -20013;
inline constexpr AAX_ResultCode AAX_ERROR_CONTEXT_ALREADY_HAS_METERS = -20014;
inline constexpr AAX_ResultCode AAX_ERROR_NULL_COMPONENT = -20015;
inline constexpr AAX_ResultCode AAX_ERROR_PORT_ID_OUT_OF_RANGE = -20016;
inline constexpr AAX_ResultCode AAX_ERROR_FIELD_TYPE_DOES_NOT_SUPPORT_DIRECT_ACCESS = -20017;
inline constexpr AAX_ResultCode AAX_ERROR_DIRECT_ACCESS_OUT_OF_BOUNDS = -20018;
inline constexpr AAX_ResultCode AAX_ERROR_FIFO_FULL = -20019;
inline constexpr AAX_ResultCode AAX_ERROR_INITIALIZING_PACKET_STREAM_THREAD = -20020;
inline constexpr AAX_ResultCode AAX_ERROR_POST_PACKET_FAILED = -20021;
// This code and the other AAX_RESULT_ codes are named as results rather than errors. They are
// still negative, so AAX_CheckedResult throws on them like any other failure.
inline constexpr AAX_ResultCode AAX_RESULT_PACKET_STREAM_NOT_EMPTY = -20022;
inline constexpr AAX_ResultCode AAX_RESULT_ADD_FIELD_UNSUPPORTED_FIELD_TYPE = -20023;
inline constexpr AAX_ResultCode AAX_ERROR_MIXER_THREAD_FALLING_BEHIND = -20024;
inline constexpr AAX_ResultCode AAX_ERROR_INVALID_FIELD_INDEX = -20025;
inline constexpr AAX_ResultCode AAX_ERROR_MALFORMED_CHUNK = -20026;
inline constexpr AAX_ResultCode AAX_ERROR_TOD_BEHIND = -20027;
inline constexpr AAX_ResultCode AAX_RESULT_NEW_PACKET_POSTED = -20028;
inline constexpr AAX_ResultCode AAX_ERROR_PLUGIN_NULL_PARAMETER = -20030;
inline constexpr AAX_ResultCode AAX_ERROR_NOTIFICATION_FAILED = -20031;
inline constexpr AAX_ResultCode AAX_ERROR_INVALID_VIEW_SIZE = -20032;
inline constexpr AAX_ResultCode AAX_ERROR_SIGNED_INT_OVERFLOW = -20033;
inline constexpr AAX_ResultCode AAX_ERROR_NO_COMPONENTS = -20034;
inline constexpr AAX_ResultCode AAX_ERROR_DUPLICATE_EFFECT_ID = -20035;
inline constexpr AAX_ResultCode AAX_ERROR_DUPLICATE_TYPE_ID = -20036;
inline constexpr AAX_ResultCode AAX_ERROR_EMPTY_EFFECT_NAME = -20037;
inline constexpr AAX_ResultCode AAX_ERROR_UNKNOWN_PLUGIN = -20038;
inline constexpr AAX_ResultCode AAX_ERROR_PROPERTY_UNDEFINED = -20039;
inline constexpr AAX_ResultCode AAX_ERROR_INVALID_PATH = -20040;
inline constexpr AAX_ResultCode AAX_ERROR_UNKNOWN_ID = -20041;
// The entry points return this for an exception that carries no result code of its own.
inline constexpr AAX_ResultCode AAX_ERROR_UNKNOWN_EXCEPTION = -20042;
inline constexpr AAX_ResultCode AAX_ERROR_INVALID_ARGUMENT = -20043;
inline constexpr AAX_ResultCode AAX_ERROR_NULL_ARGUMENT = -20044;
inline constexpr AAX_ResultCode AAX_ERROR_INVALID_INTERNAL_DATA = -20045;
inline constexpr AAX_ResultCode AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW = -20046;

// Codes in this range, both ends included, are the plug-in's own.
inline constexpr AAX_ResultCode AAX_ERROR_PLUGIN_BEGIN = -21000;
// Both ends are included, so the plug-in range holds 401 codes: -20700 belongs to the plug-in and
// -20599 does not.
inline constexpr AAX_ResultCode AAX_ERROR_PLUGIN_END = -20600;

// The code's constant name, "plug-in defined error" for the plug-in's own
// range, or "<unknown error code>".
AAX_CString AAX_ResultToString(AAX_ResultCode result);
