# The typed setting and status item ids and item sets (settings/item_ids.h)
# from settings/data/items.tsv, item_sets.tsv and status_items.tsv.
zelp_generate_at_configure(
  WHAT "the setting item ids"
  SCRIPT item_ids.py
  HEADER settings/item_ids.h
  DATA items.tsv item_sets.tsv status_items.tsv)
