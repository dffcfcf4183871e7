/*
 * Answers CPUID, clock, pinning and version queries from recorded data, so that identification
 * code can be tested without the hardware. The builder functions pack readable values into
 * register words, which ReplayProcessor::CpuId looks up by leaf. ReplaySystem::RunPinned names the
 * current logical processor before each probe, and that changes what leaf 1 answers. Both sources
 * share one ReplayClock: QueryCounter moves it and RdTsc derives its ticks from it, so the two
 * keep a fixed ratio.
 */
#include "ReplayMachine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "sysinfo/ProcessorIdentification.h"

namespace quarvel::testing {
namespace {

uint32_t Word(const char* text) {
  uint32_t word = 0;
  std::memcpy(&word, text, sizeof(word));
  return word;
}

}  // namespace

// CPUID gives the vendor string in the order EBX, EDX, ECX, hence the offsets 8 before 4:
// GenuineIntel becomes Genu in EBX, ntel in ECX and ineI in EDX. A shorter string is padded with
// zeros, a longer one cut at 12 bytes.
TLeafRecord Leaf0(uint32_t MaxLeaf, const char* VendorString) {
  char vendor[12] = {};
  std::memcpy(vendor, VendorString, std::min<std::size_t>(std::strlen(VendorString), sizeof(vendor)));
  return {0, {MaxLeaf, Word(vendor), Word(vendor + 8), Word(vendor + 4)}};
}

TLeafRecord Leaf1(uint32_t Signature, uint32_t EBX, std::initializer_list<TCpuFeatures> Features) {
  TCpuFeatureSet set;
  for (TCpuFeatures feature : Features) set.Include(feature);
  return {1, {Signature, EBX, static_cast<uint32_t>(set.Bits() >> 32), static_cast<uint32_t>(set.Bits())}};
}

TLeafRecord ExtendedMax(uint32_t MaxLeaf) { return {0x80000000, {MaxLeaf, 0, 0, 0}}; }

TLeafRecord ExtendedFeatures(std::initializer_list<TCpuExtendedFeatures> Features) {
  TCpuExtendedFeatureSet set;
  for (TCpuExtendedFeatures feature : Features) set.Include(feature);
  return {0x80000001, {0, 0, 0, set.Bits()}};
}

TLeafRecord Leaf2(std::initializer_list<uint8_t> Bytes) {
  uint32_t words[4] = {};
  std::size_t index = 0;
  for (uint8_t byte : Bytes) {
    // Bytes fill the registers from the low end, EAX first: the byte at index 5 goes to bits 15..8
    // of words[1], which is EBX.
    words[index / 4] |= uint32_t{byte} << (8 * (index % 4));
    ++index;
  }
  return {2, {words[0], words[1], words[2], words[3]}};
}

// Bits 31..26 of EAX hold the core count less one: 4 cores give 3 << 26 = 0x0C000000.
TLeafRecord Leaf4(uint32_t CoresPerPackage) { return {4, {(CoresPerPackage - 1) << 26, 0, 0, 0}}; }

TLeafRecord Leaf(uint32_t Number, uint32_t EAX, uint32_t EBX, uint32_t ECX, uint32_t EDX) {
  return {Number, {EAX, EBX, ECX, EDX}};
}

std::vector<TLeafRecord> BrandLeaves(const std::string& Brand) {
  char text[48] = {};
  std::memcpy(text, Brand.data(), std::min(Brand.size(), sizeof(text)));
  std::vector<TLeafRecord> leaves;
  for (uint32_t part = 0; part < 3; ++part) {
    const char* chunk = text + 16 * part;
    leaves.push_back({0x80000002 + part, {Word(chunk), Word(chunk + 4), Word(chunk + 8), Word(chunk + 12)}});
  }
  return leaves;
}

// Keeps the order of the parts, because CpuId answers a leaf recorded more than once in list
// order.
std::vector<TLeafRecord> Leaves(std::initializer_list<std::vector<TLeafRecord>> Parts) {
  std::vector<TLeafRecord> all;
  for (const std::vector<TLeafRecord>& part : Parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

ReplayProcessor::ReplayProcessor(TRecordedProcessor Recording, ReplayClock& Clock)
    : recording_(std::move(Recording)), clock_(Clock) {}

TRegisters ReplayProcessor::CpuId(uint32_t Leaf) {
  ++cpuIdCalls_;
  if (Leaf == recording_.FailingLeaf && Leaf != 0) throw std::runtime_error("recorded failure");
  std::vector<const TRegisters*> answers;
  for (const TLeafRecord& record : recording_.Leaves)
    if (record.Leaf == Leaf) answers.push_back(&record.Registers);
  if (answers.empty()) return {0, 0, 0, 0};
  std::size_t& turn = answered_[Leaf];
  // With two records the calls get the first, the second, then the second again. The result is a
  // copy, so setting the APIC identifier below leaves the recording unchanged.
  TRegisters result = *answers[std::min(turn, answers.size() - 1)];
  ++turn;
  // Leaf 1 names the processor it runs on in bits 31..24 of EBX.
  if (Leaf == 1 && current_ >= 0 && static_cast<std::size_t>(current_) < recording_.ApicIds.size())
    result.EBX = (result.EBX & 0x00FFFFFF) | recording_.ApicIds[current_] << 24;
  return result;
}

uint64_t ReplayProcessor::RdTsc() {
  // Nanoseconds times kHz is a million times the tick count: a step of 1'000'000 ns at 1'000'000
  // kHz adds 1'000'000 ticks. Reading this does not move the clock.
  return static_cast<uint64_t>(clock_.Counter) * clock_.ClockKHz / 1'000'000;
}

uint64_t ReplayProcessor::ReadFlags() { return flags_; }

void ReplayProcessor::WriteFlags(uint64_t Flags) {
  ++flagsWritten_;
  // Without CPUID the ID flag cannot be changed.
  flags_ = recording_.HasCpuId ? Flags : (Flags & ~ID_FLAG) | (flags_ & ID_FLAG);
}

TFpuProbeWords ReplayProcessor::ProbeFPU() { return recording_.Fpu; }

// The instruction is really executed, so with XmmFaults set the caller must be ready to handle a
// real fault.
void ReplayProcessor::ExecuteXmmProbe() {
  // Fault as the processor would: an invalid-opcode exception.
  if (recording_.XmmFaults) __asm__ volatile("ud2");
}

ReplaySystem::ReplaySystem(TRecordedSystem Recording, ReplayProcessor& Processor, ReplayClock& Clock)
    : recording_(std::move(Recording)), processor_(Processor), clock_(Clock) {}

std::vector<uint32_t> ReplaySystem::OnlineProcessors() {
  if (!recording_.Online.empty()) return recording_.Online;
  std::vector<uint32_t> all(recording_.ProcessorCount);
  for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  return all;
}

void ReplaySystem::RunPinned(const std::vector<uint32_t>& Processors, std::function<void(std::size_t)> Probe,
                             std::chrono::milliseconds) {
  probed_ = Processors;
  if (recording_.ProbeTimesOut) throw std::system_error(ETIMEDOUT, std::system_category(), "recorded time-out");
  const std::vector<uint32_t>& pinnable = recording_.Pinnable;
  // The whole list is checked before the first probe, so a refused run has probed nothing.
  for (uint32_t processor : Processors)
    if (!pinnable.empty() && std::find(pinnable.begin(), pinnable.end(), processor) == pinnable.end())
      throw std::system_error(EINVAL, std::system_category(), "recorded refusal to pin");
  // Probe gets the position in the list, not the processor's number: for {2, 5} it is called with
  // 0 while processor 2 is current, then with 1 while 5 is.
  for (std::size_t i = 0; i < Processors.size(); ++i) {
    processor_.SetCurrentProcessor(static_cast<int>(Processors[i]));
    Probe(i);
  }
  processor_.SetCurrentProcessor(-1);
}

std::map<uint32_t, uint32_t> ReplaySystem::RecordedApicIds() {
  std::map<uint32_t, uint32_t> recorded;
  if (!recording_.ApicIdsRecorded) return recorded;
  const std::vector<uint32_t>& ids = processor_.ApicIds();
  for (uint32_t processor = 0; processor < ids.size(); ++processor) recorded[processor] = ids[processor];
  return recorded;
}

bool ReplaySystem::QueryCounterFrequency(int64_t& Frequency) {
  if (clock_.Fails) {
    errno = EINVAL;
    return false;
  }
  Frequency = 1'000'000'000;
  return true;
}

bool ReplaySystem::QueryCounter(int64_t& Count) {
  if (clock_.Fails) {
    errno = EINVAL;
    return false;
  }
  ++clock_.Readings;
  clock_.Counter += clock_.Step;
  Count = clock_.Counter;
  return true;
}

bool ReplaySystem::GetVersionEx(TOSVersionInfo& Info) {
  if (recording_.VersionFails) {
    errno = EFAULT;
    return false;
  }
  const uint32_t size = Info.dwOSVersionInfoSize;
  Info = recording_.Version;
  Info.dwOSVersionInfoSize = size;
  return true;
}

ReplayMachine::ReplayMachine(TRecordedProcessor Processor, TRecordedSystem System, uint64_t ClockKHz)
    : processor_(std::move(Processor), clock_),
      system_(std::move(System), processor_, clock_),
      machine_{processor_, system_, frequency_} {
  // The rate can be set this late because the constructors above only keep a reference to the
  // clock and do not read it.
  clock_.ClockKHz = ClockKHz;
}

}  // namespace quarvel::testing
