# fish completion for shrinkwell-cli: options, the fixed values of --format and --effort,
# folders for FOLDER and --output, files for --report.

# FOLDER: folders only, also after "--".
complete -c shrinkwell-cli -f -a '(__fish_complete_directories)'

complete -c shrinkwell-cli -s h -l help -d 'Print the options with their defaults and exit'
complete -c shrinkwell-cli -s V -l version -d 'Print the version and exit'
complete -c shrinkwell-cli -s s -l scale -x -d 'Factor for both sides, 0.05 to 1.0'
complete -c shrinkwell-cli -s t -l threshold -x -d 'Smallest larger side that is shrunk, at least 1000'
complete -c shrinkwell-cli -s e -l extensions -x -d 'Extensions separated by | or ,'
complete -c shrinkwell-cli -l overwrite -d 'Write over the photo, in the format its extension names'
complete -c shrinkwell-cli -s r -l recursive -d 'Walk subfolders too'
complete -c shrinkwell-cli -s j -l jobs -x -d 'Photos handled at once, 1 to 1024'
complete -c shrinkwell-cli -l memory -x -d 'MiB the photos handled at once may hold, 0: no limit'
complete -c shrinkwell-cli -s q -l quiet -d 'No progress bar on standard error'
complete -c shrinkwell-cli -s n -l dry-run -d 'Log and total as a real run, but write nothing'
complete -c shrinkwell-cli -s o -l output -x -a '(__fish_complete_directories (commandline -ct))' -d 'Write outputs under this folder'
complete -c shrinkwell-cli -l quality -x -d 'Quality of JPEG, WebP, AVIF and HEIC outputs, 1 to 100'
complete -c shrinkwell-cli -l format -x -a 'jpeg webp avif' -d 'Format of outputs beside the photo or under --output'
complete -c shrinkwell-cli -l effort -x -a 'default max' -d 'How hard the JPEG encoder works'
complete -c shrinkwell-cli -l keep-metadata -d 'Carry EXIF, XMP and IPTC over to the output'
complete -c shrinkwell-cli -l strip-gps -d 'With --keep-metadata: drop every location: GPS, and the city, state and country in IPTC and XMP'
complete -c shrinkwell-cli -l trash -d 'With --overwrite: the original goes to the Trash'
complete -c shrinkwell-cli -l reshrink -d 'Shrink again files this program wrote'
complete -c shrinkwell-cli -l skip-larger -d 'A result not smaller than the photo is not written'
complete -c shrinkwell-cli -l report -r -F -d 'Write a JSON Lines report to this file'
complete -c shrinkwell-cli -l shard -x -d 'Handle only shard I of N, as I/N'
