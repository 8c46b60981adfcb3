# Picks the seed of one campaign: VORPANE_CAMPAIGN_SEED when set, else a random one, and writes it to
# SEED_FILE, where every campaign test of this CTest run reads it.
if(DEFINED ENV{VORPANE_CAMPAIGN_SEED} AND NOT "$ENV{VORPANE_CAMPAIGN_SEED}" STREQUAL "")
  set(seed "$ENV{VORPANE_CAMPAIGN_SEED}")
else()
  string(RANDOM LENGTH 18 ALPHABET 0123456789 digits)
  set(seed "1${digits}")  # 19 digits, below 2^63, never a leading zero
endif()
file(WRITE "${SEED_FILE}" "${seed}\n")
message("campaign seed ${seed} (VORPANE_CAMPAIGN_SEED=${seed} repeats it)")
