# Sourced by the scripts that run the ASan+UBSan build (with `here` the source tree): the leak
# suppressions, checked, and the three option variables set here whole, so that none of the
# user's reaches a run. The leak checker reads its suppressions from LSAN_OPTIONS only
# (tools/sanitize/lsan.supp: what a library keeps until exit); the end-to-end harness hands all
# three on to the program. print_suppressions=0: a suppressed leak leaves no line in any output.
# By its full path: the tests run in folders of their own.
suppressions=$(realpath -m "${KVO_LSAN_SUPPRESSIONS:-$here/tools/sanitize/lsan.supp}")
/usr/bin/python3 "$here/tools/sanitize/check_suppressions.py" lsan "$suppressions"
/usr/bin/python3 "$here/tools/sanitize/check_options.py" KVO_LSAN_SUPPRESSIONS "$suppressions"
export ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$suppressions:print_suppressions=0
