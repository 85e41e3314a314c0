/*
 * Implements the base effect-parameters component. It answers the host's parameter queries by
 * looking each parameter up by identifier in the parameter manager, marks changed values dirty in
 * the packet dispatcher, and saves, restores and compares the controls chunk. Every host call that
 * touches parameters opens a HostCallScope on the effect's lifetime lock. Initialize and
 * Uninitialize take it exclusively, the others take it in the scope's default mode, and a call
 * made back into the effect from inside another call on the same thread does not lock again.
 * Initialize makes the host wrappers, runs EffectInit, then keeps the master bypass out of the
 * chunk; Uninitialize tears everything down. The chunk calls fill one shared parser through
 * BuildChunkData under mChunkLock, while SetChunk and CompareActiveChunk each read into a parser
 * of their own.
 */
#include "aax/effect/AAX_CEffectParameters.h"

#include "aax/acf/AAX_Identifiers.h"
#include "aax/common/AAX_Trace.h"
#include "aax/host/AAX_VAutomationDelegate.h"
#include "aax/host/AAX_VController.h"
#include "aax/host/AAX_VPageTable.h"
#include "aax/host/AAX_VTransport.h"
#include "aax/parameters/AAX_IParameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace
{
constexpr uint32_t previewNotification = AAX_FourCharacterCode("ASPv");
constexpr const char* previewIdentifier = "PreviewID";
constexpr const char* sourcePath = "c:\\sdks\\aax\\libs\\aaxlibrary\\source\\aax_ceffectparameters";

double clampedToUnit(double value)
{
    return std::max(0.0, std::min(1.0, value));
}

// A stored double that may be applied: one that is no number is left out, so
// that the parameter keeps its value (far too large ones are clamped by the
// parameter's taper).
bool isApplicable(double stored)
{
    return !std::isnan(stored);
}
} // namespace

// The scopes the calling thread is inside, innermost first: a chain through
// the stack, by which a thread finds that it holds an effect's lock already.
thread_local const AAX_CEffectParameters::HostCallScope* AAX_CEffectParameters::HostCallScope::innermost =
    nullptr;

// Looks for an outer scope on this thread for the same effect. Only when there is none does this
// scope take the lock.
AAX_CEffectParameters::HostCallScope::HostCallScope(const AAX_CEffectParameters& effect, Mode mode)
    : mEffect(effect)
    , mOuter(innermost)
    , mMode(mode)
{
    bool held = false;
    for (const HostCallScope* scope = mOuter; scope != nullptr && !held; scope = scope->mOuter)
        held = &scope->mEffect == &effect;
    // Nested inside a call on the same effect, shared and try requests are let in without locking
    // again, but an exclusive request is refused. So Initialize or Uninitialize called back from
    // inside another call on this effect returns an error.
    if (held)
        // Nothing may go from under the calls this thread is inside.
        mEntered = mode != Mode::exclusive;
    else
    {
        // The try mode never blocks. If the shared lock cannot be had at once, mEntered is false
        // and the caller must stop.
        if (mode == Mode::exclusive)
            effect.mLifetimeLock.lock();
        else if (mode == Mode::shared)
            effect.mLifetimeLock.lock_shared();
        else
            mEntered = effect.mLifetimeLock.try_lock_shared();
        // mLocked follows mEntered, so a refused try leaves nothing for the destructor to release.
        // A nested scope never sets it here.
        mLocked = mEntered;
    }
    // Pushed last and popped first by the destructor. Scopes are stack locals, so they unwind
    // innermost first and the chain stays in order.
    innermost = this;
}

AAX_CEffectParameters::HostCallScope::~HostCallScope()
{
    innermost = mOuter;
    if (!mLocked)
        return;
    // Unlocks in the mode it locked in; the try mode had taken a shared lock.
    if (mMode == Mode::exclusive)
        mEffect.mLifetimeLock.unlock();
    else
        mEffect.mLifetimeLock.unlock_shared();
}

AAX_CEffectParameters::AAX_CEffectParameters() = default;

// The wrappers belong to Uninitialize, which the host calls before the last
// release; the parameters go with the manager.
AAX_CEffectParameters::~AAX_CEffectParameters()
{
    mFilteredParameters.clear();
}

ACFResult AAX_CEffectParameters::InternalQueryInterface(const ACFIdentifier& iid, void** out)
{
    if (iid == IID_AAX_IACFEffectParameters || iid == IID_AAX_IACFEffectParameters_V2 ||
        iid == IID_AAX_IACFEffectParameters_V3 || iid == IID_AAX_IACFEffectParameters_V4)
        return HandOutPrimaryInterface(out);
    return CACFUnknown::InternalQueryInterface(iid, out);
}

AAX_ResultCode AAX_CEffectParameters::Initialize(IACFUnknown* host)
{
    // Exclusive mode waits until no other thread is inside a call on this effect.
    const HostCallScope scope(*this, HostCallScope::Mode::exclusive);
    if (!scope.Entered())
        return AAX_ERROR_UNIMPLEMENTED;
    // Once per life (until Uninitialize): a second call would replace the
    // host's wrappers the parameters and packets use and add every parameter
    // again.
    if (mController != nullptr)
        return AAX_ERROR_UNIMPLEMENTED;
    // Clears the teardown flag left by an earlier Uninitialize.
    mTornDown = false;
    mController = new AAX_VController(host);
    mAutomationDelegate = new AAX_VAutomationDelegate(host);
    mTransport = new AAX_VTransport(host);
    // EffectInit, the derived class's hook, runs only after the manager and dispatcher are set up.
    mParameterManager.Initialize(mAutomationDelegate);
    mPacketDispatcher.Attach(mController, this);

    // A failing EffectInit returns its code at once. The wrappers stay until Uninitialize, and
    // neither the bypass exclusion nor the count is done.
    if (const AAX_ResultCode result = EffectInit(); result != AAX_SUCCESS)
        return result;

    AAX_CString bypass;
    // Keeps the master bypass out of the saved state, so SetChunk and CompareActiveChunk never
    // touch it.
    GetMasterBypassParameter(&bypass);
    ExcludeFromChunk(bypass.Text());

    int32_t count = 0;
    if (GetNumberOfParameters(&count) != AAX_SUCCESS)
        AAX_Trace(AAX_TRACE_PRIORITY_ERROR,
                  "AAX_CEffectParameters::Initialize - error getting the number of parameters");
    else if (count > 0)
    {
        // Example: 10 parameters with the bypass excluded give 9. Excluding identifiers that are
        // not parameters can push this below zero, which is reported but not stopped.
        mNumChunkedParameters = count - static_cast<int32_t>(mFilteredParameters.size());
        if (mNumChunkedParameters < 0)
            AAX_ReportAssertion(sourcePath, 137, "mNumChunkedParameters >= 0");
    }
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::Uninitialize()
{
    const HostCallScope scope(*this, HostCallScope::Mode::exclusive);
    if (!scope.Entered())
        return AAX_ERROR_UNIMPLEMENTED;
    TearDown();
    return AAX_SUCCESS;
}

void AAX_CEffectParameters::TearDown()
{
    // Set first, so calls that check TornDown refuse from now on. Parameters are removed before
    // the automation delegate that the manager was given is deleted.
    mTornDown = true;
    mParameterManager.RemoveAllParameters();
    delete mController;
    mController = nullptr;
    delete mAutomationDelegate;
    mAutomationDelegate = nullptr;
    delete mTransport;
    mTransport = nullptr;
}

AAX_ResultCode AAX_CEffectParameters::NotificationReceived(uint32_t type, const void* data, uint32_t size)
{
    const HostCallScope scope(*this);
    // A notification without its 32-bit state is not read.
    if (type == previewNotification && data != nullptr && size >= sizeof(int32_t))
        if (AAX_IParameter* preview = mParameterManager.GetParameterByID(previewIdentifier))
        {
            int32_t state = 0;
            std::memcpy(&state, data, sizeof state);
            preview->SetValueWithBool(state != 0);
        }
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetNumberOfParameters(int32_t* count) const
{
    const HostCallScope scope(*this);
    *count = mParameterManager.NumParameters();
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetMasterBypassParameter(AAX_IString* identifier) const
{
    const HostCallScope scope(*this);
    *identifier =
        mParameterManager.GetParameterByID(masterBypassIdentifier) != nullptr ? masterBypassIdentifier : "";
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetParameterIsAutomatable(const char* identifier,
                                                                bool* automatable) const
{
    const HostCallScope scope(*this);
    *automatable = false;
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *automatable = parameter->Automatable();
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetParameterNumberOfSteps(const char* identifier, int32_t* steps) const
{
    const HostCallScope scope(*this);
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    const uint32_t count = parameter->GetNumberOfSteps();
    // Step counts above INT32_MAX, such as 0x80000000, cannot be returned as int32 and are
    // refused.
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        return AAX_ERROR_SIGNED_INT_OVERFLOW;
    *steps = static_cast<int32_t>(count);
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetParameterName(const char* identifier, AAX_IString* name) const
{
    const HostCallScope scope(*this);
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    *name = parameter != nullptr ? parameter->Name().Text() : "";
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetParameterNameOfLength(const char* identifier, AAX_IString* name,
                                                               int32_t maxLength) const
{
    const HostCallScope scope(*this);
    if (name == nullptr)
        return AAX_ERROR_INVALID_STRING_CONVERSION;
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
    {
        *name = "";
        return AAX_SUCCESS;
    }

    // The shortened name may hold several candidates, one per line, and only its first 255
    // characters are looked at.
    const AAX_CString& shortened = parameter->ShortenedName(maxLength);
    const std::string_view text(shortened.Text(), std::min<uint32_t>(shortened.TextLength(), 255));
    // An empty name leaves the caller's text as it was.
    if (text.empty())
        return AAX_SUCCESS;

    // Each line is a candidate; a line feed at the very end starts no line.
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();)
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    // Picks the longest line that fits maxLength, taking the first one on a tie; empty lines are
    // never picked. Example: "Frequency\nFreq\nF" with 5 gives "Freq", and with 3 gives "F".
    size_t best = 0;
    for (const std::string_view line : lines)
        if (line.size() > best && line.size() <= static_cast<size_t>(std::max(maxLength, 0)))
        {
            *name = std::string(line).c_str();
            best = line.size();
        }
    // When no non-empty line fits, the whole text is cut to maxLength characters, line feeds
    // included. So "Frequency" with 4 gives "Freq", and a maxLength below 1 gives an empty text.
    if (best == 0)
    {
        const size_t kept = maxLength < 1 ? 0 : std::min<size_t>(static_cast<size_t>(maxLength), text.size());
        *name = std::string(text.substr(0, kept)).c_str();
    }
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetParameterDefaultNormalizedValue(const char* identifier,
                                                                         double* value) const
{
    const HostCallScope scope(*this);
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *value = parameter->GetNormalizedDefaultValue();
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::SetParameterDefaultNormalizedValue(const char* identifier, double value)
{
    const HostCallScope scope(*this);
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->SetNormalizedDefaultValue(value);
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetParameterType(const char* identifier, int32_t* type) const
{
    const HostCallScope scope(*this);
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *type = parameter->GetType();
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetParameterOrientation(const char* identifier,
                                                              int32_t* orientation) const
{
    const HostCallScope scope(*this);
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *orientation = parameter->GetOrientation();
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetParameter(const char* identifier, AAX_IParameter** parameter)
{
    const HostCallScope scope(*this);
    *parameter = mParameterManager.GetParameterByID(identifier);
    return *parameter != nullptr ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_ResultCode AAX_CEffectParameters::GetParameterIndex(const char* identifier, int32_t* index) const
{
    const HostCallScope scope(*this);
    *index = mParameterManager.GetParameterIndex(identifier);
    return *index != -1 ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_ResultCode AAX_CEffectParameters::GetParameterIDFromIndex(int32_t index, AAX_IString* identifier) const
{
    const HostCallScope scope(*this);
    if (const AAX_IParameter* parameter = mParameterManager.GetParameterByIndex(index))
    {
        *identifier = parameter->Identifier();
        return AAX_SUCCESS;
    }
    *identifier = "";
    return AAX_ERROR_INVALID_PARAMETER_ID;
}

// Takes no scope and looks nothing up; the value is always 0 with an unimplemented result.
AAX_ResultCode AAX_CEffectParameters::GetParameterValueInfo(const char*, int32_t, int32_t* value) const
{
    *value = 0;
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_CEffectParameters::GetParameterValueFromString(const char* identifier, double* value,
                                                                  const AAX_IString& text) const
{
    const HostCallScope scope(*this);
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    double normalized = 0.0;
    // The text is copied into an AAX_CString for the parameter. A text it cannot parse leaves the
    // value untouched.
    if (!parameter->GetNormalizedValueFromString(AAX_CString(text.Text()), normalized))
        return AAX_ERROR_INVALID_STRING_CONVERSION;
    *value = normalized;
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetParameterStringFromValue(const char* identifier, double value,
                                                                  AAX_IString* text, int32_t maxLength) const
{
    const HostCallScope scope(*this);
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    AAX_CString converted;
    if (!parameter->GetStringFromNormalizedValueOfLength(value, maxLength, converted))
        return AAX_ERROR_INVALID_STRING_CONVERSION;
    *text = converted;
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetParameterValueString(const char* identifier, AAX_IString* text,
                                                              int32_t maxLength) const
{
    const HostCallScope scope(*this);
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    AAX_CString current;
    parameter->GetValueStringOfLength(maxLength, current);
    *text = current;
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetParameterNormalizedValue(const char* identifier, double* value) const
{
    const HostCallScope scope(*this);
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *value = parameter->GetNormalizedValue();
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::SetParameterNormalizedValue(const char* identifier, double value)
{
    const HostCallScope scope(*this);
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->SetNormalizedValue(value);
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::SetParameterNormalizedRelative(const char* identifier, double delta)
{
    const HostCallScope scope(*this);
    // The nested Get and Set calls open scopes of their own, which find this one on the chain and
    // do not lock again.
    double current = 0.0;
    if (const AAX_ResultCode result = GetParameterNormalizedValue(identifier, &current);
        result != AAX_SUCCESS)
        return result;
    // A step that is no number leads nowhere (clamping would make it the top).
    if (std::isnan(current + delta))
        return AAX_SUCCESS;
    // Example: 0.9 plus 0.25 is clamped to 1.0, and 0.1 minus 0.3 to 0.0.
    return SetParameterNormalizedValue(identifier, clampedToUnit(current + delta));
}

AAX_ResultCode AAX_CEffectParameters::TouchParameter(const char* identifier)
{
    const HostCallScope scope(*this);
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->Touch();
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::ReleaseParameter(const char* identifier)
{
    const HostCallScope scope(*this);
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->Release();
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::UpdateParameterTouch(const char*, bool)
{
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::UpdateParameterNormalizedValue(const char* identifier, double value,
                                                                     int32_t)
{
    const HostCallScope scope(*this);
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // A value that is no number confirms nothing: no change, nothing to send.
    if (std::isnan(value))
        return AAX_SUCCESS;
    // The packet is marked dirty even when the value does not change. Only a difference between
    // the earlier value and the one asked for is counted.
    const double before = parameter->GetNormalizedValue();
    parameter->UpdateNormalizedValue(value);
    mPacketDispatcher.SetDirty(identifier);
    // A value that was no number before counts as a change.
    if (!(before == value))
        ++mNumPlugInChanges;
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::UpdateParameterNormalizedRelative(const char* identifier, double delta)
{
    const HostCallScope scope(*this);
    double current = 0.0;
    if (const AAX_ResultCode result = GetParameterNormalizedValue(identifier, &current);
        result != AAX_SUCCESS)
        return result;
    if (std::isnan(current + delta))
        return AAX_SUCCESS;
    // Follows the same rules as SetParameterNormalizedRelative but goes through the host-update
    // path; the third argument is unused.
    return UpdateParameterNormalizedValue(identifier, clampedToUnit(current + delta), 0);
}

AAX_ResultCode AAX_CEffectParameters::GenerateCoefficients()
{
    const HostCallScope scope(*this);
    // After teardown the controller the dispatcher was attached to has been deleted, so nothing is
    // dispatched.
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    return mPacketDispatcher.Dispatch();
}

AAX_ResultCode AAX_CEffectParameters::ResetFieldData(int32_t, void* data, uint32_t size) const
{
    // Zeroes the whole block the host passes, whatever field it is for.
    if (data != nullptr)
        std::memset(data, 0, size);
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetNumberOfChunks(int32_t* count) const
{
    *count = 1;
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetChunkIDFromIndex(int32_t index, uint32_t* type) const
{
    if (index != 0)
    {
        *type = 0;
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    }
    *type = controlsChunkType;
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetChunkSize(uint32_t type, uint32_t* size) const
{
    if (type != controlsChunkType)
    {
        *size = 0;
        return AAX_ERROR_INVALID_CHUNK_ID;
    }
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    // mChunkLock keeps GetChunkSize and GetChunk from rebuilding the shared parser at the same
    // time.
    AAX_CMutexGuard guard(&mChunkLock);
    // Builds the chunk from the current values and caches its size for GetChunk, which rebuilds
    // and must find the same size. The host must therefore ask for the size first.
    BuildChunkData();
    mChunkSize = mChunkParser.GetChunkDataSize();
    // The size is negative only when the total does not fit in 32 bits.
    if (mChunkSize < 0)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    *size = static_cast<uint32_t>(mChunkSize);
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetChunk(uint32_t type, AAX_ChunkRecord* chunk) const
{
    if (type != controlsChunkType)
        return AAX_ERROR_INVALID_CHUNK_ID;
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    AAX_CMutexGuard guard(&mChunkLock);
    BuildChunkData();
    // A value that changed length in between, such as a longer text, or a size that was never
    // asked for, refuses the save rather than writing a chunk of a size other than the one
    // reported.
    if (mChunkParser.GetChunkDataSize() != mChunkSize || mChunkSize == 0)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    // BuildChunkData has just cleared the parser, so this is the -1 that Clear sets.
    chunk->version = mChunkParser.Version();
    std::memset(chunk->name, 0, sizeof chunk->name);
    // The name is zeroed first and its last byte is kept back, so it always ends with a zero.
    std::strncpy(chunk->name, controlsChunkName, sizeof chunk->name - 1);
    return mChunkParser.GetChunkData(chunk);
}

template <typename Manager, typename Use>
AAX_ResultCode AAX_CEffectParameters::forEachChunked(Manager& manager, const char* caller,
                                                     int32_t missingLine, Use&& use) const
{
    // GetNumberOfParameters opens a nested scope, which locks nothing when called from inside a
    // host call on this effect.
    int32_t count = 0;
    if (const AAX_ResultCode result = GetNumberOfParameters(&count); result != AAX_SUCCESS)
    {
        AAX_Trace(AAX_TRACE_PRIORITY_ERROR,
                  "AAX_CEffectParameters::%s - error getting the number of parameters", caller);
        return result;
    }

    for (int32_t index = 0; index < count; ++index)
    {
        auto* parameter = manager.GetParameterByIndex(index);
        if (parameter == nullptr)
        {
            // A missingLine of zero skips the report for a missing parameter; either way the
            // parameter is passed over.
            if (missingLine != 0)
                AAX_ReportAssertion(sourcePath, missingLine, "NULL != parameter");
            continue;
        }
        const char* identifier = parameter->Identifier();
        if (isExcluded(identifier))
            continue;
        // A use that returns false ends the walk early, yet the result is still success.
        if (!use(parameter, identifier))
            break;
    }
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::SetChunk(uint32_t type, const AAX_ChunkRecord* chunk)
{
    if (type != controlsChunkType)
        return AAX_ERROR_INVALID_CHUNK_ID;
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    // Each applied value goes to the host, which may call back into the
    // effect before it returns: this chunk is read by a parser of its own.
    AAX_CChunkDataParser parser;
    parser.LoadChunk(chunk);

    return forEachChunked(
        mParameterManager, "SetChunk", 0,
        [&](AAX_IParameter* parameter, const char* identifier)
        {
            float asFloat = 0.0f;
            int32_t asInt = 0;
            bool asBool = false;
            double asDouble = 0.0;
            AAX_CString asText;
            // The first of float, int32, bool, double and string that the parameter answers
            // decides its type, in the same order as BuildChunkData. A missing record, or one of
            // another kind, leaves the parameter as it is.
            if (parameter->GetValueAsFloat(asFloat))
            {
                // Floats are saved as doubles, so they are looked up as doubles and narrowed back.
                if (double stored = 0.0; parser.FindDouble(identifier, &stored) && isApplicable(stored))
                    parameter->SetValueWithFloat(static_cast<float>(stored));
            }
            else if (parameter->GetValueAsInt32(asInt))
            {
                if (int32_t stored = 0; parser.FindInt32(identifier, &stored))
                    parameter->SetValueWithInt32(stored);
            }
            else if (parameter->GetValueAsBool(asBool))
            {
                // Bools are saved as int32 0 or 1, and any non-zero stored value reads as true.
                if (int32_t stored = 0; parser.FindInt32(identifier, &stored))
                    parameter->SetValueWithBool(stored != 0);
            }
            else if (parameter->GetValueAsDouble(asDouble))
            {
                if (double stored = 0.0; parser.FindDouble(identifier, &stored) && isApplicable(stored))
                    parameter->SetValueWithDouble(stored);
            }
            else if (parameter->GetValueAsString(&asText))
            {
                if (AAX_CString stored; parser.FindString(identifier, &stored))
                    parameter->SetValueWithString(stored);
            }
            return true;
        });
}

AAX_ResultCode AAX_CEffectParameters::CompareActiveChunk(const AAX_ChunkRecord* chunk, bool* equal) const
{
    // Any other chunk type is reported equal.
    if (chunk->type != controlsChunkType)
    {
        *equal = true;
        return AAX_SUCCESS;
    }
    *equal = false;
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    AAX_CChunkDataParser parser;
    parser.LoadChunk(chunk);

    bool allSame = true;
    const AAX_ResultCode result = forEachChunked(
        mParameterManager, "CompareActiveChunk", 692,
        [&](const AAX_IParameter* parameter, const char* identifier)
        {
            float asFloat = 0.0f;
            int32_t asInt = 0;
            bool asBool = false;
            double asDouble = 0.0;
            AAX_CString asText;
            bool same = true;
            if (parameter->GetValueAsFloat(asFloat))
            {
                double stored = 0.0;
                // Floats and doubles are compared at float precision, so values that differ only
                // past float precision count as the same. A missing record, or one of another
                // kind, counts as different.
                same = parser.FindDouble(identifier, &stored) && static_cast<float>(stored) == asFloat;
            }
            else if (parameter->GetValueAsInt32(asInt))
            {
                int32_t stored = 0;
                same = parser.FindInt32(identifier, &stored) && stored == asInt;
            }
            else if (parameter->GetValueAsBool(asBool))
            {
                int32_t stored = 0;
                same = parser.FindInt32(identifier, &stored) && (stored != 0) == asBool;
            }
            else if (parameter->GetValueAsDouble(asDouble))
            {
                double stored = 0.0;
                same = parser.FindDouble(identifier, &stored) &&
                       static_cast<float>(stored) == static_cast<float>(asDouble);
            }
            else if (parameter->GetValueAsString(&asText))
            {
                AAX_CString stored;
                same = parser.FindString(identifier, &stored) && stored.TextLength() == asText.TextLength() &&
                       std::memcmp(stored.Text(), asText.Text(), asText.TextLength()) == 0;
            }
            // The walk stops at the first difference, so allSame ends false exactly when some
            // parameter differed.
            allSame = same;
            return same;
        });
    *equal = result == AAX_SUCCESS && allSame;
    return result;
}

AAX_ResultCode AAX_CEffectParameters::GetNumberOfChanges(int32_t* changes) const
{
    // A negative count leaves the caller's value untouched, and no scope is taken.
    if (mNumPlugInChanges >= 0)
        *changes = mNumPlugInChanges;
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::TimerWakeup()
{
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetCurveData(uint32_t, const float*, uint32_t, float*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_CEffectParameters::GetCustomData(uint32_t, uint32_t, void*, uint32_t* written) const
{
    *written = 0;
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::SetCustomData(uint32_t, uint32_t, const void*)
{
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::NoOpHook44()
{
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::UnimplementedHook45()
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_CEffectParameters::NoOpHook46()
{
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::NoOpHook47()
{
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectParameters::GetCurveDataMeterIds(uint32_t, uint32_t*, uint32_t*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_CEffectParameters::GetCurveDataDisplayRange(uint32_t, float*, float*, float*, float*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_CEffectParameters::UpdatePageTable(uint32_t tableType, int32_t pageSize, IACFUnknown*,
                                                      IACFUnknown* pageTable) const
{
    // Without a host table there is nothing to fill and the call succeeds. Otherwise the typed
    // hook runs, and here it reports unimplemented.
    AAX_VPageTable table(pageTable);
    if (!table.HoldsHostTable())
        return AAX_SUCCESS;
    return UpdatePageTableTyped(tableType, pageSize, table);
}

AAX_ResultCode AAX_CEffectParameters::UpdatePageTableTyped(uint32_t, int32_t, AAX_IPageTable&) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

// Runs inside Initialize's exclusive scope after the manager and dispatcher are ready; a failure
// code ends Initialize.
AAX_ResultCode AAX_CEffectParameters::EffectInit()
{
    return AAX_SUCCESS;
}

void AAX_CEffectParameters::ExcludeFromChunk(const char* identifier)
{
    // A null identifier is ignored, and isExcluded matches identifiers exactly.
    if (identifier != nullptr)
        mFilteredParameters.insert(identifier);
}

bool AAX_CEffectParameters::isExcluded(const char* identifier) const
{
    return mFilteredParameters.find(std::string_view(identifier)) != mFilteredParameters.end();
}

void AAX_CEffectParameters::BuildChunkData() const
{
    // The shared parser is rebuilt from scratch each time, and its callers hold mChunkLock.
    mChunkParser.Clear();
    // Records go in parameter-index order, the same order SetChunk walks. So while the parameters
    // stay the same, FindRecordIndex's cursor finds each record at the first try when a saved
    // chunk is loaded back.
    forEachChunked(mParameterManager, "BuildChunkData", 844,
                   [&](const AAX_IParameter* parameter, const char* identifier)
                   {
                       float asFloat = 0.0f;
                       int32_t asInt = 0;
                       bool asBool = false;
                       double asDouble = 0.0;
                       AAX_CString asText;
                       // Float values are widened to double, and bools are stored as 0 or 1.
                       if (parameter->GetValueAsFloat(asFloat))
                           mChunkParser.AddDouble(identifier, static_cast<double>(asFloat));
                       else if (parameter->GetValueAsInt32(asInt))
                           mChunkParser.AddInt32(identifier, asInt);
                       else if (parameter->GetValueAsBool(asBool))
                           mChunkParser.AddInt32(identifier, asBool ? 1 : 0);
                       else if (parameter->GetValueAsDouble(asDouble))
                           mChunkParser.AddDouble(identifier, asDouble);
                       else if (parameter->GetValueAsString(&asText))
                           mChunkParser.AddString(identifier, asText.Text());
                       return true;
                   });
}
