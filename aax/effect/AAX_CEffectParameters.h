#pragma once

#include "aax/acf/CACFUnknown.h"
#include "aax/common/AAX_CMutex.h"
#include "aax/effect/AAX_CChunkDataParser.h"
#include "aax/effect/AAX_IEffectParameters.h"
#include "aax/parameters/AAX_CPacketDispatcher.h"
#include "aax/parameters/AAX_CParameterManager.h"

#include <cstdint>
#include <set>
#include <shared_mutex>
#include <string>

class AAX_VAutomationDelegate;
class AAX_VController;
class AAX_VTransport;

// The base of an effect's data-model component: it answers the host's
// parameter questions from its parameter manager, passes value requests to the
// host and takes the host's confirmations, builds coefficient packets, and
// offers one state chunk, 'elck' ("Complete Controls State"), holding the value
// of every parameter but the excluded ones (the master bypass). A derived class
// adds its parameters in EffectInit and may replace any operation.
class AAX_CEffectParameters : public ACFComponent<AAX_IEffectParameters>
{
public:
    static constexpr uint32_t controlsChunkType = AAX_FourCharacterCode("elck");
    static constexpr const char* controlsChunkName = "Complete Controls State";
    static constexpr const char* masterBypassIdentifier = "MasterBypassID";

    AAX_CEffectParameters();
    ~AAX_CEffectParameters() override;

    // Answers the four effect-parameters identifiers with the main interface.
    ACFResult InternalQueryInterface(const ACFIdentifier& iid, void** out) override;

    // Refused (-20009) while an earlier call's wrappers are held, until
    // Uninitialize. Both wait until no other thread is inside a host call
    // (see HostCallScope), so no call sees the parameters or the host's
    // wrappers go; from Uninitialize to the next Initialize the chunk and
    // coefficient calls answer AAX_ERROR_NOT_INITIALIZED and the parameter
    // calls find no parameter.
    // Made from inside another call of this effect on the same thread (a host
    // calling back from the automation delegate while a value is set or a
    // chunk restored, or from inside Initialize or Uninitialize), either is
    // refused with AAX_ERROR_UNIMPLEMENTED (-20009), as a second Initialize
    // is, and changes nothing: the call under way still uses the parameters
    // and the host's wrappers, and a teardown there could not wait for the
    // other threads' calls.
    AAX_ResultCode Initialize(IACFUnknown* host) override;
    AAX_ResultCode Uninitialize() override;
    // A preview-state notification ('ASPv') sets the parameter "PreviewID", when
    // there is one, from the first 32-bit integer of its data.
    AAX_ResultCode NotificationReceived(uint32_t type, const void* data, uint32_t size) override;
    AAX_ResultCode GetNumberOfParameters(int32_t* count) const override;
    AAX_ResultCode GetMasterBypassParameter(AAX_IString* identifier) const override;
    AAX_ResultCode GetParameterIsAutomatable(const char* identifier, bool* automatable) const override;
    AAX_ResultCode GetParameterNumberOfSteps(const char* identifier, int32_t* steps) const override;
    AAX_ResultCode GetParameterName(const char* identifier, AAX_IString* name) const override;
    // The first of the longest lines of the shortened name that fit.
    AAX_ResultCode GetParameterNameOfLength(const char* identifier, AAX_IString* name,
                                            int32_t maxLength) const override;
    AAX_ResultCode GetParameterDefaultNormalizedValue(const char* identifier, double* value) const override;
    AAX_ResultCode SetParameterDefaultNormalizedValue(const char* identifier, double value) override;
    AAX_ResultCode GetParameterType(const char* identifier, int32_t* type) const override;
    AAX_ResultCode GetParameterOrientation(const char* identifier, int32_t* orientation) const override;
    AAX_ResultCode GetParameter(const char* identifier, AAX_IParameter** parameter) override;
    AAX_ResultCode GetParameterIndex(const char* identifier, int32_t* index) const override;
    AAX_ResultCode GetParameterIDFromIndex(int32_t index, AAX_IString* identifier) const override;
    AAX_ResultCode GetParameterValueInfo(const char* identifier, int32_t selector,
                                         int32_t* value) const override;
    AAX_ResultCode GetParameterValueFromString(const char* identifier, double* value,
                                               const AAX_IString& text) const override;
    AAX_ResultCode GetParameterStringFromValue(const char* identifier, double value, AAX_IString* text,
                                               int32_t maxLength) const override;
    AAX_ResultCode GetParameterValueString(const char* identifier, AAX_IString* text,
                                           int32_t maxLength) const override;
    AAX_ResultCode GetParameterNormalizedValue(const char* identifier, double* value) const override;
    // A request to the host; the value moves when the host confirms it. Here
    // and in the confirmations below, a value or step that is no number
    // changes nothing.
    AAX_ResultCode SetParameterNormalizedValue(const char* identifier, double value) override;
    AAX_ResultCode SetParameterNormalizedRelative(const char* identifier, double delta) override;
    AAX_ResultCode TouchParameter(const char* identifier) override;
    AAX_ResultCode ReleaseParameter(const char* identifier) override;
    AAX_ResultCode UpdateParameterTouch(const char* identifier, bool touched) override;
    AAX_ResultCode UpdateParameterNormalizedValue(const char* identifier, double value,
                                                  int32_t source) override;
    AAX_ResultCode UpdateParameterNormalizedRelative(const char* identifier, double delta) override;
    AAX_ResultCode GenerateCoefficients() override;
    AAX_ResultCode ResetFieldData(int32_t fieldIndex, void* data, uint32_t size) const override;
    AAX_ResultCode GetNumberOfChunks(int32_t* count) const override;
    AAX_ResultCode GetChunkIDFromIndex(int32_t index, uint32_t* type) const override;
    AAX_ResultCode GetChunkSize(uint32_t type, uint32_t* size) const override;
    AAX_ResultCode GetChunk(uint32_t type, AAX_ChunkRecord* chunk) const override;
    // Applies the chunk's values as requests to the host; a parameter whose
    // record holds no number keeps its value.
    AAX_ResultCode SetChunk(uint32_t type, const AAX_ChunkRecord* chunk) override;
    AAX_ResultCode CompareActiveChunk(const AAX_ChunkRecord* chunk, bool* equal) const override;
    AAX_ResultCode GetNumberOfChanges(int32_t* changes) const override;
    AAX_ResultCode TimerWakeup() override;
    AAX_ResultCode GetCurveData(uint32_t curveType, const float* values, uint32_t count,
                                float* output) const override;
    AAX_ResultCode GetCustomData(uint32_t type, uint32_t size, void* data, uint32_t* written) const override;
    AAX_ResultCode SetCustomData(uint32_t type, uint32_t size, const void* data) override;
    AAX_ResultCode NoOpHook44() override;
    AAX_ResultCode UnimplementedHook45() override;
    AAX_ResultCode NoOpHook46() override;
    AAX_ResultCode NoOpHook47() override;
    AAX_ResultCode GetCurveDataMeterIds(uint32_t curveType, uint32_t* xMeterID,
                                        uint32_t* yMeterID) const override;
    AAX_ResultCode GetCurveDataDisplayRange(uint32_t curveType, float* xMinimum, float* xMaximum,
                                            float* yMinimum, float* yMaximum) const override;
    AAX_ResultCode UpdatePageTable(uint32_t tableType, int32_t pageSize, IACFUnknown* host,
                                   IACFUnknown* pageTable) const override;
    AAX_ResultCode UpdatePageTableTyped(uint32_t tableType, int32_t pageSize,
                                        AAX_IPageTable& pageTable) const override;
    // Where a derived class adds its parameters.
    AAX_ResultCode EffectInit() override;

    AAX_VController* Controller() const { return mController; }
    AAX_VTransport* Transport() const { return mTransport; }
    AAX_VAutomationDelegate* AutomationDelegate() const { return mAutomationDelegate; }

protected:
    // Held by a host call for its whole run. Host calls on several threads
    // share it and never wait for one another (the platform's read-write lock
    // lets a reader in while a writer waits); Initialize and Uninitialize hold
    // it alone, once the calls under way have ended. A thread that holds it
    // already (a call the host makes from inside another, as from the
    // automation delegate, or one operation calling another) goes on without
    // taking it again, except into an exclusive scope, which it does not
    // enter (Entered() is false). The process procedure never takes it.
    class HostCallScope
    {
    public:
        enum class Mode
        {
            shared,
            // Alone; not at all from inside another scope of the effect.
            exclusive,
            // Shared if no Initialize or Uninitialize runs on another thread,
            // else not at all (Entered() is false): for calls made with a
            // lock held that a host call may take while it holds this one.
            sharedWithoutWaiting
        };

        explicit HostCallScope(const AAX_CEffectParameters& effect, Mode mode = Mode::shared);
        ~HostCallScope();

        HostCallScope(const HostCallScope&) = delete;
        HostCallScope& operator=(const HostCallScope&) = delete;

        bool Entered() const { return mEntered; }
        // Between Uninitialize and the next Initialize.
        bool TornDown() const { return mEffect.mTornDown; }

    private:
        static thread_local const HostCallScope* innermost;

        const AAX_CEffectParameters& mEffect;
        const HostCallScope* mOuter;
        Mode mMode;
        bool mEntered = true;
        bool mLocked = false;
    };

    // Uninitialize's work: deletes the parameters and the host's wrappers.
    // For a derived class's Uninitialize, which calls it inside an exclusive
    // scope it has entered (this class's Uninitialize would refuse, being
    // nested).
    void TearDown();
    // Leaves the parameter with that identifier out of the controls chunk.
    void ExcludeFromChunk(const char* identifier);
    // The controls chunk's records, from the current values.
    void BuildChunkData() const;

    int32_t mNumPlugInChanges = 0;
    mutable int32_t mChunkSize = 0;
    // The chunk being saved. A restore or a compare reads its chunk with a
    // parser of its own: the host may save, restore or compare from inside a
    // restore (from the automation delegate), on the same thread.
    mutable AAX_CChunkDataParser mChunkParser;
    // Held by a save while it uses the parser and the last size: hosts save
    // chunks on several threads at once. Taken inside the HostCallScope.
    mutable AAX_CMutex mChunkLock;
    int32_t mNumChunkedParameters = 0;
    AAX_CPacketDispatcher mPacketDispatcher;
    AAX_CParameterManager mParameterManager;
    std::set<std::string, std::less<>> mFilteredParameters;
    AAX_VController* mController = nullptr;
    AAX_VTransport* mTransport = nullptr;
    AAX_VAutomationDelegate* mAutomationDelegate = nullptr;

private:
    // Guards the parameters, the host's wrappers and the torn-down flag
    // against Initialize and Uninitialize (through HostCallScope only).
    mutable std::shared_mutex mLifetimeLock;
    bool mTornDown = false;

    bool isExcluded(const char* identifier) const;
    // Calls use(parameter, identifier) for each parameter the controls chunk
    // holds, in order (every one but the excluded ones), until a call returns
    // false. A missing parameter is passed over, and reported as from the given
    // line unless that is 0. Not knowing the number of parameters is traced as
    // an error of the caller and returned.
    template <typename Manager, typename Use>
    AAX_ResultCode forEachChunked(Manager& manager, const char* caller, int32_t missingLine, Use&& use) const;
};
